#pragma once

#include <QList>
#include <QString>

#include <memory>

struct mecab_t;

// Japanese text cut into words by MeCab with the IPA dictionary in UTF-8 (Debian's
// mecab-ipadic-utf8). The dictionary is opened by its own folder: the system's default MeCab
// dictionary is a Debian alternative that other packages change, to other encodings too.
class Morphology
{
public:
    static QString defaultDictionary();

    struct Morpheme {
        int start = 0;   // in UTF-16 code units of the text
        int length = 0;
        QString surface;
        QString base;        // the dictionary form: 送る for 送り
        QString partOfSpeech;  // the dictionary's own names: 名詞, 動詞, 助詞...
        QString detail;        // its first subdivision: サ変接続, 自立, 非自立, 接尾...
        QString conjugation;   // サ変・スル, 一段...; empty for a word that does not change
        QString reading;       // in katakana, of the surface; empty where the dictionary has none
    };

    // None where the folder holds no dictionary or one that is not in UTF-8.
    static std::unique_ptr<Morphology> open(const QString &dictionaryFolder);
    ~Morphology();
    Morphology(const Morphology &) = delete;
    Morphology &operator=(const Morphology &) = delete;

    // The text's words in order; blanks between them belong to none.
    QList<Morpheme> parse(const QString &text) const;

    // A morpheme in the dictionary's feature format: 品詞,細分類1,細分類2,細分類3,活用型,活用形,原形,...
    // The tests build morphemes from such lines where the dictionary is not installed.
    static Morpheme fromFeature(const QString &surface, int start, const QString &feature);

private:
    Morphology() = default;
    mecab_t *m_tagger = nullptr;
};
