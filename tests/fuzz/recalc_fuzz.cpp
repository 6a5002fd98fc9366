// Fuzz target: recalculation passes over arbitrary field texts and choices,
// checked against what the arithmetic gives.
//
// Input, one command per line:
//   T<field letter><text>   sets a field's text (the rest of the line, any bytes)
//   C<digits>               choices: duration, A by size, B by size, frame
//                           overhead (0/1), A format, B format (0..2), trigger
//                           (an index into TRIGGERS)
//   P                       runs a pass and checks it
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/control_ids.h"
#include "core/field_table.h"
#include "core/pass_fields.h"
#include "core/routing.h"

namespace {
// The fields a text command sets, by letter: those the user types into, then
// those only the pass writes, each in the field table's order.
std::vector<int> TextFields()
{
    std::vector<int> ids;
    // Two sweeps over the table: the first takes edits and combos, the second outputs, so the
    // user's fields get the lower letters.
    for (bool typed : {true, false})
        for (const FieldInfo &field : FIELD_TABLE)
            if (typed ? field.kind == FIELD_EDIT || field.kind == FIELD_COMBO
                      : field.kind == FIELD_OUTPUT)
                ids.push_back(field.id);
    return ids;
}
// A field's place here is its letter, 'a' for the first, so a change of order in FIELD_TABLE
// changes what a saved input means.
const std::vector<int> FIELDS = TextFields();
// Of these, the preset, multiplier, divisor and KB ids change where the size comes from; the rest
// leave it as the last pass had it. Index 10 needs the character ':', ten past '0'.
const int TRIGGERS[] = {0, IDC_SIZE_PRESET, IDC_SIZE_MUL, IDC_SIZE_DIV, IDC_SIZE_KB, IDC_FPS,
                        IDC_FRAMES, IDC_HOURS, IDC_A_TRACKS, IDC_A_SIZE, IDC_B_RATE};

// Sizes in units of 1024 bytes: 0.0234375 is 24 bytes and 0.03515625 is 36. The float suffix
// matters for 8.192f, which widens to slightly more than 8.192; a double literal would break the
// bitwise comparison in RunPass.
const float CHUNK_KB[3] = {0.0234375f, 0.03515625f, 0.0234375f};
const double FRAME_KB = 0.0234375f;
const double KBPS_TO_KB = 0.1220703125f;
const double KB_TO_KBPS = 8.192f;

// The defaults serve a P that comes before any C line and equal what a bare "C" gives. The braces
// in the entry point fill these fields by position, so their order must stay.
struct Choices {
    bool byDuration = false, aBySize = false, bBySize = false, overhead = false;
    int aFormat = 2, bFormat = 2, trigger = 0;
};

// One field the pass must write: the value before rounding, the digits after the point and the
// text that follows the number.
struct Expected {
    double value;
    int decimals;
    const char *unit;
};

[[noreturn]] void Fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// The fields as texts, and what the pass must write into them.
class Model {
public:
    // By control id. The pass's writes land here too, so a later pass reads back rounded texts; an
    // id not yet set reads as an empty text.
    std::map<int, std::string> texts;
    Choices choices;
    std::map<int, Expected> expected;
    SizeSource source = SIZE_FROM_PRESETS;     // as the model follows it
    SizeSource passSource = SIZE_FROM_PRESETS; // as the pass's routing gives it
    double V = 0, S = 0;

    double Number(int id) { return ReadNumber(texts[id].c_str()); }
    int Count(int id) { return ReadCount(texts[id].c_str()); }

    // Returns the group's KB, chunk overhead plus payload, and records the fields it derives. The
    // order of operations is part of the result, since RunPass compares the bit rate bit for bit.
    // With format 0, 2 tracks, an interleave of 24 and 1000 frames, the overhead is 0.0234375 * 2
    // / 24 * 1000 = 1.953125 KB.
    double Group(int tracks, int rate, int size, int interleave, int delay, int format,
                 bool bySize, double T, double N, double F)
    {
        int I = format == 1 ? 1 : Count(interleave);
        // An interleave of 24 frames at 25 fps gives 960 ms.
        expected[delay] = {(I * 1000.0) / F, 0, " ms"};
        int n = Count(tracks);
        // Without tracks the term is a plain 0, so an infinite N cannot turn it into NaN. With
        // tracks, a zero interleave divides as floating point and carries on as infinity or NaN.
        double overhead = n ? (((double)CHUNK_KB[format] * n) / I) * N : 0.0;
        double perTrack;
        if (bySize) {
            perTrack = Number(size);
            expected[rate] = {(perTrack * KB_TO_KBPS) / T, 3, ""};
        } else {
            // 128 kbit/s over 100 s is 128 * 100 * 0.1220703125 = 1562.5 KB.
            perTrack = (Number(rate) * T) * KBPS_TO_KB;
            expected[size] = {perTrack, 3, ""};
        }
        return overhead + perTrack * n;
    }

    // What the pass must write, computed from the same field texts.
    void Predict(const Choices &c)
    {
        // Each pass starts from no expectations, while source carries over, so a trigger that is
        // no size field keeps the earlier choice.
        expected.clear();
        int trigger = TRIGGERS[c.trigger];
        if (trigger == IDC_SIZE_PRESET || trigger == IDC_SIZE_MUL || trigger == IDC_SIZE_DIV)
            source = SIZE_FROM_PRESETS;
        else if (trigger == IDC_SIZE_KB)
            source = SIZE_TYPED;
        S = source == SIZE_TYPED ? Number(IDC_SIZE_KB)
                                 : (Number(IDC_SIZE_PRESET) * Number(IDC_SIZE_MUL)) / Number(IDC_SIZE_DIV);
        double F = Number(IDC_FPS), T, N;
        if (!c.byDuration) {
            N = Number(IDC_FRAMES);
            T = N / F;
            // 100000 frames at 25 fps last 4000 s: 1 hour, 400 s left, 6 minutes, 40 seconds.
            double h = std::trunc(T / 3600), rest = T - h * 3600, m = std::trunc(rest / 60);
            expected[IDC_HOURS] = {h, 0, ""};
            expected[IDC_MINUTES] = {m, 0, ""};
            expected[IDC_SECONDS] = {rest - m * 60, 3, ""};
        } else {
            T = Number(IDC_SECONDS) + (Number(IDC_MINUTES) * 60 + Number(IDC_HOURS) * 3600);
            N = T * F;
            expected[IDC_FRAMES] = {N, 0, ""};
        }
        double A = Group(IDC_A_TRACKS, IDC_A_RATE, IDC_A_SIZE, IDC_A_IL_FRAMES, IDC_A_IL_DELAY,
                         c.aFormat, c.aBySize, T, N, F);
        double B = Group(IDC_B_TRACKS, IDC_B_RATE, IDC_B_SIZE, IDC_B_IL_FRAMES, IDC_B_IL_DELAY,
                         c.bFormat, c.bBySize, T, N, F);
        double O = c.overhead ? FRAME_KB * N : 0.0;
        // With S = 1000 KB, no audio, no frame overhead and T = 100 s, this is about 81.92 kbit/s.
        // A zero T gives an infinity or NaN, which the pass must show as such.
        V = ((((S - A) - B) - O) * KB_TO_KBPS) / T;
        bool finite = std::isfinite(V);
        // Three decimals from 0 to 64000 inclusive, none outside. The 4 for a non-finite value has
        // no effect, as CheckText returns before it counts decimals.
        expected[IDC_BITRATE] = {V, !finite ? 4 : (V < 0 || V > 64000) ? 0 : 3, ""};
        // A typed size belongs to the user, so a write to it is expected only when the presets
        // give it.
        if (source == SIZE_FROM_PRESETS)
            expected[IDC_SIZE_KB] = {S, std::isfinite(S) ? 3 : 4, ""};
    }
};

// The text stands for the value: the right word for a non-finite value, else a
// number with the stated decimals within half a unit of its last digit.
void CheckText(const std::string &text, const Expected &e, int id)
{
    std::string detail = std::to_string(id) + " \"" + text + "\"";
    size_t unit = std::strlen(e.unit);
    if (text.size() < unit || text.compare(text.size() - unit, unit, e.unit) != 0)
        Fail("unit missing", detail);
    std::string number = text.substr(0, text.size() - unit);
    if (!std::isfinite(e.value)) {
        // NaN is tested first because it compares false with 0 and would otherwise pass for "inf".
        const char *word = std::isnan(e.value) ? "nan" : e.value < 0 ? "-inf" : "inf";
        if (number != word)
            Fail("non-finite value written wrongly", detail);
        return;
    }
    char *end = nullptr;
    double read = std::strtod(number.c_str(), &end);
    // An empty number needs its own test: strtod stops at once on the final NUL, which looks like
    // a full read.
    if (*end != '\0' || number.empty())
        Fail("not a plain number", detail);
    size_t e_at = number.find('e');
    std::string mantissa = number.substr(0, e_at);
    size_t point = mantissa.find('.');
    int decimals = point == std::string::npos ? 0 : int(mantissa.size() - point - 1);
    // The second half rejects a bare trailing point, as in "12.", which counts as zero decimals.
    if (decimals != e.decimals || (e.decimals == 0 && point != std::string::npos))
        Fail("wrong number of decimals", detail);
    int exponent = e_at == std::string::npos ? 0 : std::atoi(number.c_str() + e_at + 1);
    // Half a unit of the last written digit: "1.500e+03" has exponent 3 and 3 decimals, so its
    // last digit is worth 1 and half is 0.5. The slack allows for a few roundings of a double.
    double half = 0.5 * std::pow(10.0, exponent - e.decimals);
    double slack = std::fabs(e.value) * 0x1p-50 + half * 1e-9;
    // Read wider than a double: a value near the largest double may round,
    // at its decimals, to a text past it ("2e+308" for 1.66e+308), which a
    // double reads as infinity.
    long double wide = std::strtold(number.c_str(), nullptr);
    // Written as a negated <= so that a NaN difference, from a text "nan" for a finite value,
    // fails too.
    if (!(std::fabs(wide - (long double)e.value) <= (long double)half + slack))
        Fail("written number differs from its value", detail + " value " + std::to_string(e.value));
    // The whole text goes in, unit included, because that is what the next pass reads from the
    // field.
    if (ReadNumber(text.c_str()) != read)
        Fail("the program reads its own text differently", detail);
}

// Whether the field is an input under these choices, which the pass must leave alone. Interleaves
// count as typed even for format 1; RunPass handles that forced write before it asks.
bool TypedByUser(int id, const Choices &c, SizeSource source)
{
    switch (id) {
    case IDC_SIZE_PRESET: case IDC_SIZE_MUL: case IDC_SIZE_DIV: case IDC_FPS:
    case IDC_A_TRACKS: case IDC_B_TRACKS: case IDC_B_IL_FRAMES: case IDC_A_IL_FRAMES:
        return true;
    case IDC_SIZE_KB: return source == SIZE_TYPED;
    case IDC_FRAMES: return !c.byDuration;
    case IDC_HOURS: case IDC_MINUTES: case IDC_SECONDS: return c.byDuration;
    case IDC_A_RATE: return !c.aBySize;
    case IDC_A_SIZE: return c.aBySize;
    case IDC_B_RATE: return !c.bBySize;
    case IDC_B_SIZE: return c.bBySize;
    }
    return false;
}

FieldReader ReaderOver(Model &m)
{
    // The lambdas capture nothing and reach the model through context, so the reader must not
    // outlive m.
    FieldReader r;
    r.context = &m;
    r.text = [](void *model, int id, char text[FIELD_TEXT_SIZE]) {
        // Cut to leave room for the NUL that the copy below includes.
        std::string field = static_cast<Model *>(model)->texts[id].substr(0, FIELD_TEXT_SIZE - 1);
        std::memcpy(text, field.c_str(), field.size() + 1);
    };
    r.checked = [](void *model, int id) {
        const Choices &c = static_cast<Model *>(model)->choices;
        switch (id) {
        case IDC_BY_FRAMES: return !c.byDuration;
        case IDC_A_BY_SIZE: return c.aBySize;
        case IDC_B_BY_SIZE: return c.bBySize;
        case IDC_FRAME_OVERHEAD: return c.overhead;
        }
        return false;
    };
    r.selection = [](void *model, int id) {
        const Choices &c = static_cast<Model *>(model)->choices;
        // Any id but A's format gets B's, so a third selection field would need its own case.
        return id == IDC_A_FORMAT ? c.aFormat : c.bFormat;
    };
    return r;
}

void RunPass(Model &m, const Choices &c)
{
    m.choices = c;
    // The pass forces the interleave of " MP3-VBR"; its text then reads "1".
    if (c.aFormat == 1)
        m.texts[IDC_A_IL_FRAMES] = "1";
    if (c.bFormat == 1)
        m.texts[IDC_B_IL_FRAMES] = "1";
    // Must come before the write loop below, which replaces the texts that the prediction is
    // computed from.
    m.Predict(c);
    m.passSource = SizeSourceAfter(m.passSource, TRIGGERS[c.trigger]);
    Inputs in = ReadInputs(ReaderOver(m), m.passSource);
    Results v = Compute(in);
    FieldWrite writes[PASS_WRITES_MAX];
    int count = PassWrites(in, v, writes);

    if (m.passSource != m.source)
        Fail("size source", std::to_string(m.passSource));
    // Compares bits, so even 0 and -0 differ; two NaNs match whatever their bits.
    if (std::memcmp(&v.V, &m.V, sizeof v.V) != 0 && !(std::isnan(v.V) && std::isnan(m.V)))
        Fail("bit rate value", std::to_string(v.V) + " vs " + std::to_string(m.V));
    bool valid = std::isfinite(v.V) && v.V >= 0 && v.V <= 64000;
    // The colour is OK exactly when the rate is finite and from 0 to 64000, and BAD otherwise; no
    // third colour passes.
    if ((v.bitrate.colour == COLOUR_OK) != valid ||
        (v.bitrate.colour != COLOUR_OK && v.bitrate.colour != COLOUR_BAD))
        Fail("bit rate colour", std::to_string(v.V));
    // Fails when both sides agree: BAD must go with a size that is not finite, and with no other.
    if ((v.size.colour == COLOUR_BAD) == std::isfinite(v.S))
        Fail("size colour", std::to_string(v.S));

    size_t checked = 0;
    for (int i = 0; i < count; ++i) {
        const FieldWrite &w = writes[i];
        std::string text = w.text;
        m.texts[w.id] = text;
        if (text.size() > 63)
            Fail("text longer than the field buffer", text);
        bool forcedInterleave = (w.id == IDC_A_IL_FRAMES && c.aFormat == 1) ||
                                (w.id == IDC_B_IL_FRAMES && c.bFormat == 1);
        // Skipped before the checks below: Predict expects no such write, and TypedByUser would
        // reject it.
        if (forcedInterleave) {
            if (text != "1")
                Fail("forced interleave", text);
            continue;
        }
        if (TypedByUser(w.id, c, m.source))
            Fail("overwrote a field the user types into", std::to_string(w.id));
        auto e = m.expected.find(w.id);
        if (e == m.expected.end())
            Fail("unexpected write", std::to_string(w.id));
        CheckText(text, e->second, w.id);
        ++checked;
    }
    if (checked != m.expected.size())
        Fail("missing writes", std::to_string(checked));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Texts, choices and size source last through all commands of one input and start afresh with
    // the next.
    Model m;
    Choices c;
    std::string input(reinterpret_cast<const char *>(data), size);
    size_t at = 0;
    int passes = 0;
    // Eight passes bound the time one input can take; commands after the eighth are ignored.
    while (at < input.size() && passes < 8) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        std::string line = input.substr(at, end - at);
        at = end + 1;
        if (line.empty())
            continue;
        if (line[0] == 'T' && line.size() >= 2) {
            // A character below 'a' wraps to a huge unsigned value, so the one bound check rejects
            // it as well.
            unsigned field = (unsigned char)line[1] - 'a';
            if (field < std::size(FIELDS))
                m.texts[FIELDS[field]] = line.c_str() + 2; // a window text ends at NUL
        } else if (line[0] == 'C') {
            auto digit = [&](size_t i, int limit, int absent) {
                // Any character counts, reduced modulo the limit, so mutated lines stay valid; a
                // position past the end takes the default.
                return i < line.size() ? (unsigned char)(line[i] - '0') % limit : absent;
            };
            // Replaces every choice, not just those given: "C1000210" means by duration, A format
            // 2, B format 1, trigger 0, and a shorter line resets the rest.
            c = {digit(1, 2, 0) == 1, digit(2, 2, 0) == 1, digit(3, 2, 0) == 1,
                 digit(4, 2, 0) == 1, digit(5, 3, 2), digit(6, 3, 2),
                 digit(7, int(std::size(TRIGGERS)), 0)};
        } else if (line[0] == 'P') {
            RunPass(m, c);
            ++passes;
        }
    }
    return 0;
}
