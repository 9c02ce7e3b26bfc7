// The boxed hex dump.
#include <cstdint>

#include "destinations.h"
#include "engine.h"

namespace {

// Draws a memory range as a box: column titles, then rows of 16 bytes in hex and as characters.
// vixXDump walks the range, formatRow builds a row's two texts, and DumpBox writes the row or
// counts it as a repeat. Counts still pending after the last row must be written before the bottom
// rule.
constexpr size_t kRowBytes = 16;
constexpr size_t kGroupBytes = 4;

// Writes the lines of one box, each behind the same header.
class DumpBox {
  public:
    // FormatHdr runs once per box, so all its lines share one time and sequence number.
    explicit DumpBox(koda::ThreadId thread) : header_(FormatHdr(thread)) {}

    // The middle width is 35: 16 bytes of two digits plus three gaps between groups.
    bool writeRule(Rule rule) { return WriteRecord(Line(header_).rule(rule, {8, 35, kRowBytes})); }

    bool writeCells(std::string_view address, std::string_view bytes, std::string_view characters) {
        return WriteRecord(Line(header_).cells({address, bytes, characters}));
    }

    // A row that looks like the one before is only counted.
    bool writeRow(uintptr_t address, const Line& bytes, const Line& characters) {
        // lastBytes_ starts empty and a formatted row has 35 characters, so the first row never
        // counts as a repeat.
        if (bytes.text() == lastBytes_.text()) {
            ++repeats_;
            return true;
        }
        writeRepeats();
        lastBytes_ = bytes;
        return writeCells(Line().format("%8.8x", uint32_t(address)).text(), bytes.text(), characters.text());
    }

    void writeRepeats() {
        if (repeats_ == 0) return;
        writeCells("        ", Line().format("    %5u line(s) suppressed       ", repeats_).text(), "                ");
        repeats_ = 0;
    }

  private:
    Line header_;
    Line lastBytes_;
    uint32_t repeats_ = 0;
};

char shown(uint8_t byte) { return byte < ' ' || byte == 0xFF ? '.' : char(byte); }

// The row begins `first` bytes into the data, which may be before its start.
void formatRow(const uint8_t* data, int64_t length, int64_t first, Line& bytes, Line& characters) {
    for (size_t column = 0; column < kRowBytes; ++column) {
        if (column > 0 && column % kGroupBytes == 0) bytes.repeat(' ');
        const int64_t index = first + int64_t(column);
        if (index >= 0 && index < length) {
            bytes.format("%2.2x", data[index]);
            characters.repeat(shown(data[index]));
        } else {
            bytes.repeat(' ', 2);
            characters.repeat(' ');
        }
    }
}

}  // namespace

bool vixXDump(const void* address, const uint32_t* length, koda::ThreadId thread) {
    if (thread > kTracedThreads) return true;
    DumpBox box(thread);
    box.writeRule(kTopRule);
    box.writeCells("hex dump", "0 1 2 3  4 5 6 7  8 9 A B  C D E F ", "      ASCII     ");
    box.writeRule(kMiddleRule);

    const auto start = reinterpret_cast<uintptr_t>(address);
    bool written = *length > 0;
    // Rows start at multiples of 16. For address 0x1006 and length 20, first is -6, then 10: rows
    // 0x1000 and 0x1010, with six blank cells before the data and six after.
    for (int64_t first = -int64_t(start % kRowBytes); written && first < *length; first += kRowBytes) {
        Line bytes, characters;
        formatRow(static_cast<const uint8_t*>(address), *length, first, bytes, characters);
        written = box.writeRow(start + first, bytes, characters);
    }
    box.writeRepeats();
    return box.writeRule(kBottomRule);
}
