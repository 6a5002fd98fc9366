// Writes the shared cases as the web page's module takes them, as JSON for the
// test that runs them through the module under node: per pass the address of
// the fields as the case prepared them and the trigger, then what the case
// expects, and the bits of every value of the native pass.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include <nlohmann/json.hpp>

#include "core/control_ids.h"
#include "text_fields.h"
#include "web/page_state.h"

namespace {

std::string Hex(double x)
{
    std::uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    if (x != x)
        u &= ~(std::uint64_t(1) << 63); // a wasm NaN's sign is the host's
    char hex[20];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, u);
    return hex;
}

// The case's fields, with each pass recorded as the page's address.
class RecordingFields : public TextFields {
public:
    nlohmann::json passes = nlohmann::json::array();

    Results pass(int triggerId) override
    {
        PageState page;
        StartPage(&page);
        for (int i = 0; i < FIELD_COUNT; ++i) {
            int id = FIELD_TABLE[i].id;
            if (texts.count(id))
                std::snprintf(page.fields[i].text, FIELD_TEXT_SIZE, "%s", texts[id].c_str());
            if (checks.count(id))
                page.fields[i].checked = checks[id];
            if (formats.count(id))
                page.fields[i].selection = formats[id];
        }
        page.source = sizeSource;
        char address[PAGE_ADDRESS_SIZE];
        WritePageAddress(page, address, sizeof address);
        passes.push_back({{"address", address}, {"trigger", triggerId}});
        return TextFields::pass(triggerId);
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: web_case_dump OUTPUT.json\n";
        return 2;
    }
    nlohmann::json cases = nlohmann::json::array();
    for (const RecalcCase &c : RECALC_CASES) {
        RecordingFields fields;
        Results r = RunCase(fields, c);
        nlohmann::json expected = nlohmann::json::object();
        for (const FieldText &t : c.expected)
            expected[std::to_string(t.id)] = t.text;
        double values[PAGE_VALUE_COUNT];
        PageValues(r, values);
        nlohmann::json bits = nlohmann::json::object();
        for (int i = 0; i < PAGE_VALUE_COUNT; ++i)
            bits[PAGE_VALUE_NAMES[i]] = Hex(values[i]);
        bool vbr = (c.aFormatThen >= 0 ? c.aFormatThen : c.aFormat) == FORMAT_MP3_VBR;
        cases.push_back({{"name", c.name},
                         {"passes", fields.passes},
                         {"expected", expected},
                         {"bitrateColour", c.bitrateColour},
                         {"sizeColour", c.sizeColour},
                         {"tableBits", c.bits},
                         {"nativeBits", bits},
                         {"interleaveId", IDC_A_IL_FRAMES},
                         {"interleaveEnabled", !vbr}});
    }
    std::ofstream(argv[1]) << cases.dump(1) << '\n';
    return 0;
}
