#include "wallpaper/ShadowBlur.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace tesk {

namespace {

using AlphaPlane = std::vector<std::uint8_t>;

// floor(sum / window) for the sums of a box window over 8-bit values. For
// windows under 256 a multiplication and a shift give the same quotient as
// the division (255 * window² < 2²⁴) at a fraction of its cost.
class WindowAverage {
public:
    explicit WindowAverage(int window)
        : window_(static_cast<std::uint32_t>(window)),
          factor_(window < 256 ? ((std::uint32_t{1} << 24) + window_ - 1) / window_ : 0) {}

    std::uint32_t operator()(std::uint32_t sum) const {
        return factor_ ? byFactor(sum) : byDivision(sum);
    }
    bool byFactor() const { return factor_ != 0; }
    std::uint32_t byFactor(std::uint32_t sum) const { return (sum * factor_) >> 24; }
    std::uint32_t byDivision(std::uint32_t sum) const { return sum / window_; }

private:
    std::uint32_t window_;
    std::uint32_t factor_;
};

void writeAverages(const std::vector<std::uint32_t>& sums, std::uint8_t* out,
                   const WindowAverage& average) {
    const std::size_t width = sums.size();
    if (average.byFactor()) {
        for (std::size_t x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(average.byFactor(sums[x]));
    } else {
        for (std::size_t x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(average.byDivision(sums[x]));
    }
}

// One box pass of `radius` down the columns of `in` (width × height), into
// `out`: a row at a time with one running sum per column, so that the work
// runs along memory, many columns at once.
// The box passes are built twice: with AVX2 the averages of eight sums take
// one multiplication.
#define TESK_WITH_AVX2 __attribute__((target_clones("avx2", "default")))

TESK_WITH_AVX2 void boxDown(const AlphaPlane& in, AlphaPlane& out, int width, int height,
                            int radius) {
    const WindowAverage average(2 * radius + 1);
    const auto row = [&](int y) { return in.data() + static_cast<std::ptrdiff_t>(y) * width; };
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(width), 0);
    const auto addRow = [&](int y) {
        const std::uint8_t* values = row(y);
        for (int x = 0; x < width; ++x)
            sums[static_cast<std::size_t>(x)] += values[x];
    };
    const auto subtractRow = [&](int y) {
        const std::uint8_t* values = row(y);
        for (int x = 0; x < width; ++x)
            sums[static_cast<std::size_t>(x)] -= values[x];
    };
    for (int y = 0; y <= radius && y < height; ++y)
        addRow(y);
    for (int y = 0; y < height; ++y) {
        writeAverages(sums, out.data() + static_cast<std::ptrdiff_t>(y) * width, average);
        if (y - radius >= 0)
            subtractRow(y - radius);
        if (y + radius + 1 < height)
            addRow(y + radius + 1);
    }
}

// One box pass of `radius` along each row, in place: each row's running
// totals first, then every average from the difference of two of them.
TESK_WITH_AVX2 void boxAcross(AlphaPlane& alpha, int width, int height, int radius) {
    const WindowAverage average(2 * radius + 1);
    std::vector<std::uint32_t> totals(static_cast<std::size_t>(width) + 1, 0);
    const int firstWhole = std::min(radius, width);
    const int lastWhole = std::max(firstWhole, width - radius - 1);
    const auto windowSum = [&](int i) {
        return totals[static_cast<std::size_t>(std::min(width, i + radius + 1))] -
               totals[static_cast<std::size_t>(std::max(0, i - radius))];
    };
    for (int y = 0; y < height; ++y) {
        std::uint8_t* const row = alpha.data() + static_cast<std::ptrdiff_t>(y) * width;
        // A row with no ink averages to no ink (most rows above and below the letters).
        if (std::all_of(row, row + width, [](std::uint8_t a) { return a == 0; }))
            continue;
        for (int x = 0; x < width; ++x)
            totals[static_cast<std::size_t>(x) + 1] = totals[static_cast<std::size_t>(x)] + row[x];
        for (int x = 0; x < firstWhole; ++x)
            row[x] = static_cast<std::uint8_t>(average(windowSum(x)));
        // Windows that lie wholly inside the row, many at once.
        const std::uint32_t* ahead = totals.data() + 2 * radius + 1;
        const std::uint32_t* behind = totals.data();
        if (average.byFactor()) {
            for (int x = firstWhole; x < lastWhole; ++x)
                row[x] = static_cast<std::uint8_t>(
                    average.byFactor(ahead[x - radius] - behind[x - radius]));
        } else {
            for (int x = firstWhole; x < lastWhole; ++x)
                row[x] = static_cast<std::uint8_t>(
                    average.byDivision(ahead[x - radius] - behind[x - radius]));
        }
        for (int x = lastWhole; x < width; ++x)
            row[x] = static_cast<std::uint8_t>(average(windowSum(x)));
    }
}

// The premultiplied pixel of `color` at each alpha, as a painter filling
// with it in SourceIn mode makes it.
std::array<QRgb, 256> tintTable(const QColor& color) {
    QImage ramp(256, 1, QImage::Format_ARGB32_Premultiplied);
    auto* line = reinterpret_cast<QRgb*>(ramp.scanLine(0));
    for (int a = 0; a < 256; ++a)
        line[a] = qRgba(0, 0, 0, a);
    {
        QPainter tint(&ramp);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(ramp.rect(), color);
    }
    std::array<QRgb, 256> table{};
    std::copy(line, line + 256, table.begin());
    return table;
}

}  // namespace

void blurAlpha(QImage& image, int radius, const QColor& color) {
    const int width = image.width();
    const int height = image.height();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    AlphaPlane alpha(count);
    AlphaPlane down(count);
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* out = alpha.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(qAlpha(line[x]));
    }
    for (int pass = 0; pass < 3; ++pass) {
        boxAcross(alpha, width, height, radius);
        boxDown(alpha, down, width, height, radius);
        alpha.swap(down);
    }
    const std::array<QRgb, 256> tinted = tintTable(color);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::uint8_t* in = alpha.data() + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x)
            line[x] = tinted[in[x]];
    }
}

}  // namespace tesk
