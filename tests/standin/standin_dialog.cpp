/*
 * Ties the fields held in memory to a test: while a StandinDialog lives, writes reported through
 * g_fieldWriteHook are logged in it, and those to an edit also reach onEditChange.
 */
#include "standin_dialog.h"

#include <stdexcept>

#include "calc/control_table.h"
#include "calc/recalculation.h"

static StandinDialog *g_current;

static void LogWrite(HWND field)
{
    int guard = g_writeGuard ? g_writeGuard->id : 0;
    g_current->writes.push_back({field->id, MemoryFieldText(field), guard, g_bitrateColour, field->enabled});
    if (field->kind == FIELD_EDIT && g_current->onEditChange)
        g_current->onEditChange(field);
}

StandinDialog::StandinDialog()
{
    InitMemoryFields();
    g_current = this;
    // LogWrite uses g_current, so the hook is set after it and cleared before it.
    g_fieldWriteHook = LogWrite;
}

StandinDialog::~StandinDialog()
{
    g_fieldWriteHook = nullptr;
    g_current = nullptr;
    FreeMemoryFields();
    g_dialog = nullptr;
    for (ControlEntry &entry : g_controls)
        entry.handle = nullptr;
}

HWND StandinDialog::control(int id)
{
    HWND field = MemoryFieldById(id);
    if (!field)
        throw std::out_of_range("no field " + std::to_string(id));
    return field;
}
