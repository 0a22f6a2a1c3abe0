// Decoding and encoding code page 932 text beside glibc's iconv and a plain memcpy, in process,
// on English, Japanese and mixed text. Every round runs the three in turn (the order rotates), the
// first round only warms up; each figure is the median of the rounds with their min and max.
//   build/bin/bench_cp932 [rounds]
#include "platform/cp932.h"

#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <iconv.h>
#include <malloc.h>

namespace {

// buildText() stops at the first whole line that reaches this many bytes, so an input is slightly
// longer. The speeds are worked out from the real size.
constexpr qsizetype kTextSize = 8 * 1000 * 1000;

QByteArray buildText(const QStringList &lines)
{
    // Each line is encoded once up front, so the loop below only appends ready bytes. The empty
    // line becomes a bare CR LF.
    std::vector<QByteArray> encoded;
    for (const QString &line : lines)
        encoded.push_back(Cp932::encode(line).bytes + "\r\n");
    // The fixed seed draws the same lines in the same order on each run, which keeps the figures
    // of two runs comparable.
    std::mt19937 generator(932);
    // The list must not be empty: size() - 1 would wrap round to a huge index.
    std::uniform_int_distribution<size_t> pick(0, encoded.size() - 1);
    QByteArray text;
    // The spare 256 bytes take the line that crosses the limit, so the buffer need not grow.
    text.reserve(kTextSize + 256);
    while (text.size() < kTextSize)
        text.append(encoded[pick(generator)]);
    return text;
}

const QStringList kEnglish = {
    QStringLiteral("Dear Mr. Thompson, thank you for your kind letter of 12 May."),
    QStringLiteral("We look forward to meeting you in Osaka next spring."),
    QStringLiteral("Please find enclosed the catalogue and the price list for 2024."),
    QStringLiteral("Yours sincerely,"),
    QString(),
};

// The fourth line mixes half-width katakana, one byte each, with characters such as ≒ and ㈱ that
// code page 932 holds at more than one code. The encoder has to pick the same code as iconv there
// to pass the comparison in main().
const QStringList kJapanese = {
    QStringLiteral("拝啓　時下ますますご清栄のこととお慶び申し上げます。"),
    QStringLiteral("先日はお忙しいところ、誠にありがとうございました。"),
    QStringLiteral("会議の日程（第３四半期）についてご連絡いたします。"),
    QStringLiteral("ｺﾝﾋﾟｭｰﾀｰ ｿﾌﾄｳｪｱ ｶﾀﾛｸﾞ①≒㈱Ⅳⅱ纊"),
    QStringLiteral("敬具"),
};

QStringList mixedLines()
{
    return kEnglish + kJapanese;
}

struct Stats {
    double median = 0, min = 0, max = 0;
};

// Sorts its own copy, so the caller's values stay in round order, which ratios() relies on. Needs
// at least one value. An odd count gives the middle one, 11 values the sixth; an even count gives
// the upper of the two middle ones.
Stats statsOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

// Holds one conversion descriptor for its whole life, so that the rounds time converting and not
// the opening of a converter.
class Iconv
{
public:
    Iconv(const char *to, const char *from) : m_cd(iconv_open(to, from))
    {
        // iconv_open reports failure as -1 cast to its handle type, not as null.
        if (m_cd == iconv_t(-1)) {
            std::perror("iconv_open");
            std::exit(1);
        }
    }
    ~Iconv() { iconv_close(m_cd); }

    size_t convert(const char *input, size_t size, char *output, size_t room)
    {
        // A call without input or output puts the descriptor back in its initial state, so nothing
        // carries over from the round before.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(input);
        size_t inLeft = size;
        char *out = output;
        size_t outLeft = room;
        // iconv gives -1 for invalid or cut-off input and for a full output buffer. Any of these
        // ends the program, so a normal return means the whole input was converted.
        if (iconv(m_cd, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
            std::perror("iconv");
            std::exit(1);
        }
        return room - outLeft;
    }

private:
    iconv_t m_cd;
};

double secondsOf(const std::function<void()> &run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs the three in rotating order for `rounds` rounds after one warm-up round.
std::vector<std::vector<double>> interleaved(int rounds, const std::vector<std::function<void()>> &runs)
{
    std::vector<std::vector<double>> seconds(runs.size());
    for (int round = 0; round <= rounds; ++round) {
        for (size_t i = 0; i < runs.size(); ++i) {
            // With three runs, round 1 goes 1, 2, 0 and round 2 goes 2, 0, 1. Times are filed
            // under the run's own index, so seconds[0] belongs to the first run whatever the
            // order.
            const size_t which = (i + size_t(round)) % runs.size();
            const double elapsed = secondsOf(runs[which]);
            if (round > 0)
                seconds[which].push_back(elapsed);
        }
    }
    return seconds;
}

// Divides round by round, so each ratio compares two runs made close together. Both lists must
// have the same length.
std::vector<double> ratios(const std::vector<double> &numerator, const std::vector<double> &denominator)
{
    std::vector<double> result;
    for (size_t i = 0; i < numerator.size(); ++i)
        result.push_back(numerator[i] / denominator[i]);
    return result;
}

// Expects the times in the order ours, iconv, memcpy. The bytes are the code page 932 size in both
// directions, so decode and encode speeds share one measure.
void report(const char *direction, const char *input, qsizetype bytes, const std::vector<std::vector<double>> &seconds)
{
    const Stats ours = statsOf(seconds[0]);
    const Stats iconv = statsOf(seconds[1]);
    const Stats floor = statsOf(seconds[2]);
    const Stats faster = statsOf(ratios(seconds[1], seconds[0]));
    const Stats slower = statsOf(ratios(seconds[0], seconds[2]));
    const double mb = double(bytes) / 1e6;
    // Speed is the inverse of time, so the slowest round gives the lower bound: 8 MB in 0.004 s is
    // 2000 MB/s, in 0.002 s 4000 MB/s. Hence max is printed before min for ours.
    std::printf("%-6s %-8s ours %6.0f MB/s [%4.0f-%4.0f]  iconv %5.0f MB/s  memcpy %6.0f MB/s  "
                "iconv/ours %5.2fx [%.2f-%.2f]  ours/memcpy %5.2fx [%.2f-%.2f]\n",
                direction, input, mb / ours.median, mb / ours.max, mb / ours.min, mb / iconv.median,
                mb / floor.median, faster.median, faster.min, faster.max, slower.median, slower.min, slower.max);
}

} // namespace

int main(int argc, char *argv[])
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
    // Freed memory stays in the heap, so a run's output lands in pages an earlier run touched, for
    // ours and iconv's alike: page faults would otherwise swamp the conversion.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::printf("code page 932 <-> UTF-16, %lld-byte inputs, median of %d interleaved rounds [min-max] after one "
                "warm-up\n",
                static_cast<long long>(kTextSize), rounds);

    // Naming the byte order keeps iconv from writing a byte order mark, which would upset the
    // comparison with our output.
    Iconv toUtf16("UTF-16LE", "CP932");
    Iconv fromUtf16("CP932", "UTF-16LE");
    const struct {
        const char *name;
        QStringList lines;
    } inputs[] = {{"English", kEnglish}, {"Japanese", kJapanese}, {"mixed", mixedLines()}};
    for (const auto &input : inputs) {
        const QByteArray bytes = buildText(input.lines);
        const qsizetype size = bytes.size();

        // One UTF-16 unit per input byte is enough, as a character takes one or two bytes in code
        // page 932 and one unit in UTF-16. The iconv buffer counts bytes and so needs twice the
        // size.
        std::vector<char16_t> ours(static_cast<size_t>(size));
        qsizetype oursWritten = 0;
        QByteArray theirs(size * 2, '\0');
        size_t theirsWritten = 0;
        QByteArray copy(size * 2, '\0');
        const auto decodeSeconds = interleaved(rounds, {
            [&] { oursWritten = Cp932::decodePiece(bytes, ours.data(), true).written; },
            [&] { theirsWritten = toUtf16.convert(bytes.constData(), size_t(size), theirs.data(), size_t(theirs.size())); },
            [&] { std::memcpy(copy.data(), bytes.constData(), size_t(size)); },
        });
        // Ours counts UTF-16 units and iconv counts bytes, so 1,000 units must match 2,000 bytes.
        // Speeds are printed only once both outputs agree.
        if (theirsWritten != size_t(oursWritten) * 2 || std::memcmp(theirs.constData(), ours.data(), theirsWritten) != 0) {
            std::fprintf(stderr, "%s: decode differs from iconv\n", input.name);
            return 1;
        }
        report("decode", input.name, size, decodeSeconds);

        const QString text = Cp932::decode(bytes);
        Cp932::Encoded encoded;
        // The memcpy here moves as many bytes as the encoded text has, not the whole UTF-16
        // string. The string is at least that long, since no unit encodes to more than two bytes.
        const auto encodeSeconds = interleaved(rounds, {
            [&] { encoded = Cp932::encode(text); },
            [&] {
                theirsWritten = fromUtf16.convert(reinterpret_cast<const char *>(text.utf16()), size_t(text.size()) * 2,
                                                  theirs.data(), size_t(theirs.size()));
            },
            [&] { std::memcpy(copy.data(), text.utf16(), size_t(size)); },
        });
        // The buffer is larger than the result, so it is cut to what iconv wrote in the last round
        // before comparing.
        if (encoded.unencodable >= 0 || encoded.bytes != theirs.left(qsizetype(theirsWritten))) {
            std::fprintf(stderr, "%s: encode differs from iconv\n", input.name);
            return 1;
        }
        report("encode", input.name, size, encodeSeconds);
    }
    return 0;
}
