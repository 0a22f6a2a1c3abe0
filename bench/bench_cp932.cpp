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

constexpr qsizetype kTextSize = 20 * 1000 * 1000;
constexpr int kRuns = 5;

// A letter-like mix: English lines, kanji and kana, half-width katakana, CR LF line ends.
QByteArray buildText()
{
    const QStringList pieces = {
        QStringLiteral("Dear Mr. Thompson, thank you for your kind letter of 12 May."),
        QStringLiteral("We look forward to meeting you in Osaka next spring."),
        QStringLiteral("拝啓　時下ますますご清栄のこととお慶び申し上げます。"),
        QStringLiteral("先日はお忙しいところ、誠にありがとうございました。"),
        QStringLiteral("ｺﾝﾋﾟｭｰﾀｰ ｿﾌﾄｳｪｱ ｶﾀﾛｸﾞ"),
        QStringLiteral("①　会議の日程（第３四半期）について ≒ ㈱ Ⅳ ⅱ 纊"),
        QStringLiteral("Yours sincerely,"),
        QString(),
    };
    std::vector<QByteArray> lines;
    for (const QString &piece : pieces)
        lines.push_back(Cp932::encode(piece).bytes + "\r\n");
    std::mt19937 generator(932);
    std::uniform_int_distribution<size_t> pick(0, lines.size() - 1);
    QByteArray text;
    text.reserve(kTextSize + 128);
    while (text.size() < kTextSize)
        text.append(lines[pick(generator)]);
    return text;
}

double bestSeconds(const std::function<void()> &run)
{
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
    return best;
}

size_t convertWithIconv(iconv_t cd, const char *input, size_t size, QByteArray &output)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(input);
    size_t inLeft = size;
    char *out = output.data();
    size_t outLeft = size_t(output.size());
    if (iconv(cd, &in, &inLeft, &out, &outLeft) == size_t(-1)) {
        std::perror("iconv");
        std::exit(1);
    }
    return size_t(output.size()) - outLeft;
}

void report(const char *direction, qsizetype bytes, double ours, double theirs)
{
    const double megabytes = double(bytes) / 1e6;
    std::printf("%-7s ours %8.1f MB/s   iconv %8.1f MB/s   time ours/iconv %.3f\n", direction,
                megabytes / ours, megabytes / theirs, ours / theirs);
}

} // namespace

int main()
{
    // Faulting in fresh pages can cost more than the conversion itself, and whether malloc hands
    // out fresh or reused memory varies from run to run. Keeping freed memory in the heap lets
    // every run after the first reuse it, for our output and iconv's alike.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    const QByteArray whole = buildText();
    std::printf("text: %lld bytes of code page 932, best of %d runs\n", static_cast<long long>(whole.size()), kRuns);

    QString text;
    const double decodeOurs = bestSeconds([&] { text = Cp932::decode(whole); });

    iconv_t toUtf16 = iconv_open("UTF-16LE", "CP932");
    iconv_t fromUtf16 = iconv_open("CP932", "UTF-16LE");
    if (toUtf16 == iconv_t(-1) || fromUtf16 == iconv_t(-1)) {
        std::perror("iconv_open");
        return 1;
    }
    QByteArray utf16;
    size_t utf16Size = 0;
    const double decodeIconv = bestSeconds([&] {
        utf16 = QByteArray(whole.size() * 2, Qt::Uninitialized);
        utf16Size = convertWithIconv(toUtf16, whole.constData(), size_t(whole.size()), utf16);
    });
    if (utf16Size != size_t(text.size()) * 2 || std::memcmp(utf16.constData(), text.utf16(), utf16Size) != 0) {
        std::fprintf(stderr, "decode differs from iconv\n");
        return 1;
    }

    Cp932::Encoded encoded;
    const double encodeOurs = bestSeconds([&] { encoded = Cp932::encode(text); });
    QByteArray back;
    size_t backSize = 0;
    const double encodeIconv = bestSeconds([&] {
        back = QByteArray(text.size() * 2, Qt::Uninitialized);
        backSize = convertWithIconv(fromUtf16, reinterpret_cast<const char *>(text.utf16()),
                                    size_t(text.size()) * 2, back);
    });
    iconv_close(toUtf16);
    iconv_close(fromUtf16);
    back.truncate(qsizetype(backSize));
    if (encoded.unencodable >= 0 || encoded.bytes != back) {
        std::fprintf(stderr, "encode differs from iconv\n");
        return 1;
    }

    report("decode", whole.size(), decodeOurs, decodeIconv);
    report("encode", whole.size(), encodeOurs, encodeIconv);
    return 0;
}
