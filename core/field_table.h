// The dialog's fields, one row each: what every front end and test knows of a
// field, under one scheme of names.
#pragma once

#include "core/control_ids.h"
#include "core/preset_lists.h"
#include "core/typed_values.h"

// Numbered as the page's script reads them.
enum FieldKind {
    FIELD_EDIT,   // typed text
    FIELD_COMBO,  // typed text, or an entry of its preset list
    FIELD_LIST,   // a choice among the entries of its preset list
    FIELD_RADIO,  // one of a pair
    FIELD_CHECK,  // on or off
    FIELD_OUTPUT, // a text only the pass writes
    FIELD_MODE    // a codec mode: an item of the system menu, a button on the page
};

struct FieldInfo {
    int id; // the control's identifier, a mode's menu item's
    FieldKind kind;
    // Lower case, words joined by '-': the field's option (--name) where the
    // command line has one for it, and with '_' for '-' its JSON key where the
    // JSON holds it (every text and list).
    const char *name;
    // The page's element id and the field's key in the address, where it is
    // not the name; 0 where it is.
    const char *pageName;
    // The start-up text: the start entry of its preset list, or else startText.
    PresetListName presets;
    int startEntry;
    const char *startText;
    // What its text takes, as the command line's option for it and the
    // page's field read it; GRAMMAR_NONE for a field of no text typed.
    TextGrammar grammar;
};

// The fields in the order the command line's JSON lists their texts, the
// choices among them; group B's rows follow group A's in the same order.
const int FIELD_COUNT = 31;
extern const FieldInfo FIELD_TABLE[FIELD_COUNT];

// The row of the field with this identifier: its index, or -1; the row, or 0.
int FieldIndex(int id);
const FieldInfo *FieldById(int id);

// The preset list of a combo or a list; 0 for other fields.
const PresetList *FieldPresets(int id);

// The field's JSON key: its name with '_' for '-'.
const int FIELD_NAME_SIZE = 16;
void WriteJsonKey(const FieldInfo &field, char key[FIELD_NAME_SIZE]);

// The page's name of the field.
const char *PageName(const FieldInfo &field);

// The text a field shows once start-up has run, before the first pass: a
// preset list's start-up entry, the template's text, or "".
const char *StartText(int id);

// Group g's (0 for A, 1 for B) identifier of one of group A's fields.
inline int GroupFieldId(int g, int aId) { return aId + g * IDC_GROUP_DISTANCE; }
