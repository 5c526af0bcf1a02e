/*
 * Turns the stored bytes of a loaded image into a grid of palette indices, thinned to every
 * step-th pixel and line. DecodePixels takes the size from the header, zero-fills a grid for it,
 * then picks a decoder by the encoding byte. The run decoder feeds each run to a CGridFiller,
 * which tracks line and column across calls, while the uncompressed decoder computes where each
 * sampled line starts. Both write into the grid through its width and step, so these must be set
 * first.
 */
#include "pcx/PixelDecoder.h"

#include <algorithm>
#include <cstring>

#include "pcx/PcxFormat.h"
#include "pcx/PcxImage.h"

using namespace pcx_format;

namespace {

// Low byte first: the bytes 0x3F 0x01 give 0x013F, or 319. The offset is not checked here;
// ReadPcxSize tests the header's length beforehand.
std::uint32_t ReadWord(const std::vector<std::uint8_t>& header, std::size_t offset)
{
    return header[offset] | static_cast<std::uint32_t>(header[offset + 1]) << 8;
}

// Rounds up, so that a partial last step still gets its sample: 10 pixels at step 4 give 3, from
// columns 0, 4 and 8. The divisor must not be 0.
std::uint32_t CeilDivide(std::uint32_t value, std::uint32_t divisor)
{
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

/// Lays runs of pixels, in the order of the data, onto the grid of every
/// step-th pixel of every step-th line. A run may go on past the end of
/// its line into the next ones; the padding bytes at the end of each line
/// are no pixels.
class CGridFiller {
public:
    CGridFiller(const PcxSize& size, DecodedPixels& out) : m_size(size), m_out(out) {}

    bool Full() const { return m_line == m_size.height; }

    void Place(std::uint32_t count, std::uint8_t value)
    {
        // Most runs of a thumbnail lie within a line that is not sampled.
        if (!m_sampled && m_column + count < m_size.lineBytes) {
            // Only a run that ends short of the line's end gets here; one that reaches it must go
            // through NextLine. Between calls m_column therefore stays below lineBytes.
            m_column += count;
            return;
        }
        while (count > 0 && !Full()) {
            // With 100-byte lines, a run of 30 at column 90 is split into 10 here and 20 on the
            // next line.
            const std::uint32_t span = std::min(count, m_size.lineBytes - m_column);
            if (m_sampled) {
                PlaceInLine(m_column, std::min(m_column + span, m_size.width), value);
            }
            m_column += span;
            count -= span;
            if (m_column == m_size.lineBytes) {
                NextLine();
            }
        }
    }

private:
    // Pixels [from, to) of the current line, where the grid samples them.
    void PlaceInLine(std::uint32_t from, std::uint32_t to, std::uint8_t value)
    {
        std::uint8_t* const row = m_out.indices.data() + m_row;
        const std::uint32_t step = m_out.step;
        if (step == 1) {
            // A run that starts in the padding arrives with `from` beyond `to`, which std::fill
            // must not be given.
            if (from < to) {
                std::fill(row + from, row + to, value);
            }
            return;
        }
        // Starts at the first sampled column not before `from`: 5 at step 4 gives 8, stored at
        // row[2].
        for (std::uint32_t x = CeilDivide(from, step) * step; x < to; x += step) {
            row[x / step] = value;
        }
    }

    void NextLine()
    {
        m_column = 0;
        ++m_line;
        m_sampled = m_line % m_out.step == 0;
        // Meaningful only while m_sampled is true; lines between samples are never written.
        m_row = static_cast<std::size_t>(m_line / m_out.step) * m_out.width;
    }

    const PcxSize& m_size;
    DecodedPixels& m_out;
    std::uint32_t m_line = 0;
    std::uint32_t m_column = 0;
    bool m_sampled = true;
    std::size_t m_row = 0;
};

// Returns true when the runs filled every line.
bool DecodeRuns(const std::vector<std::uint8_t>& data, const PcxSize& size, DecodedPixels& out)
{
    CGridFiller filler(size, out);
    const std::size_t end = data.size();
    for (std::size_t pos = 0; pos < end && !filler.Full();) {
        std::uint8_t value = data[pos++];
        std::uint32_t count = 1;
        if (value >= kRunFlag) {
            if (pos == end) {
                break;
            }
            // A length of 0 places no pixel, yet its value byte is still consumed.
            count = value & kRunLengthMask;
            value = data[pos++];
        }
        filler.Place(count, value);
    }
    return filler.Full();
}

// Every byte is one pixel: line y starts at y * lineBytes. Returns true
// when the data holds every line.
bool DecodeUncompressed(const std::vector<std::uint8_t>& data, const PcxSize& size, DecodedPixels& out)
{
    const bool complete = data.size() >= static_cast<std::size_t>(size.lineBytes) * size.height;
    const std::uint32_t step = out.step;
    for (std::uint32_t y = 0; y < size.height; y += step) {
        const std::size_t start = static_cast<std::size_t>(y) * size.lineBytes;
        if (start >= data.size()) {
            break;
        }
        const std::uint8_t* const line = data.data() + start;
        // The data may end within this line; the rest of its row keeps index 0.
        const std::size_t pixels = std::min<std::size_t>(size.width, data.size() - start);
        std::uint8_t* const row = out.indices.data() + static_cast<std::size_t>(y / step) * out.width;
        if (step == 1) {
            std::memcpy(row, line, pixels);
            continue;
        }
        for (std::size_t x = 0; x < pixels; x += step) {
            row[x / step] = line[x];
        }
    }
    return complete;
}

}  // namespace

bool ReadPcxSize(const std::vector<std::uint8_t>& header, PcxSize& size)
{
    if (header.size() < kHeaderSize) {
        return false;
    }
    const std::uint32_t xMin = ReadWord(header, kXMinOffset);
    const std::uint32_t yMin = ReadWord(header, kYMinOffset);
    const std::uint32_t xMax = ReadWord(header, kXMaxOffset);
    const std::uint32_t yMax = ReadWord(header, kYMaxOffset);
    if (xMax < xMin || yMax < yMin) {
        return false;
    }
    // Both corners belong to the image, so 0 to 319 is 320 pixels.
    size.width = xMax - xMin + 1;
    size.height = yMax - yMin + 1;
    size.lineBytes = ReadWord(header, kLineBytesOffset);
    return size.lineBytes >= size.width;
}

std::uint32_t StepToFit(const PcxSize& size, std::uint32_t maxSide)
{
    if (maxSide == 0) {
        return 1;
    }
    // For 640 x 480 and a maxSide of 100 the step is 7, giving a longer side of 92.
    return std::max<std::uint32_t>(1, CeilDivide(std::max(size.width, size.height), maxSide));
}

bool DecodePixels(const CPcxImage& image, std::uint32_t step, DecodedPixels& out)
{
    out = DecodedPixels{};
    PcxSize size;
    if (!ReadPcxSize(image.Header(), size)) {
        return false;
    }
    const std::uint32_t width = CeilDivide(size.width, step);
    const std::uint32_t height = CeilDivide(size.height, step);
    // Multiplied in 64 bits, as 65536 x 65536 would wrap to 0 in 32. The limit applies to the
    // thinned grid, so a larger step can let a huge image through.
    if (static_cast<std::uint64_t>(width) * height > kMaxDecodedPixels) {
        return false;
    }
    out.width = width;
    out.height = height;
    out.step = step;
    out.indices.assign(static_cast<std::size_t>(width) * height, 0);
    out.complete = image.IsUncompressed() ? DecodeUncompressed(image.Data(), size, out)
                                          : DecodeRuns(image.Data(), size, out);
    return true;
}
