#include "grammar/englishchecker.h"

#include <QRegularExpression>

// A first checker with two rules, until the rules are read from data.
struct EnglishChecker::Rules {
};

EnglishChecker::EnglishChecker() : m_rules(std::make_unique<Rules>()) {}
EnglishChecker::~EnglishChecker() = default;

std::shared_ptr<const EnglishChecker> EnglishChecker::load(const QString &, KnownWord)
{
    return std::shared_ptr<const EnglishChecker>(new EnglishChecker);
}

QList<GrammarMark> EnglishChecker::checkLine(const QString &line) const
{
    QList<GrammarMark> marks;
    static const QRegularExpression repeated(QStringLiteral("\\b(\\w+) \\1\\b"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = repeated.globalMatch(line); it.hasNext();) {
        const auto match = it.next();
        marks.append({0, int(match.capturedStart()), int(match.capturedEnd()), QStringLiteral("repeated-word"),
                      QStringLiteral("repeated words"), QStringLiteral("同じ単語が続いています"), {match.captured(1)}});
    }
    static const QRegularExpression discussAbout(QStringLiteral("\\bdiscuss(ed|es|ing)? about\\b"), QRegularExpression::CaseInsensitiveOption);
    for (auto it = discussAbout.globalMatch(line); it.hasNext();) {
        const auto match = it.next();
        const QString verb = match.captured(0).section(u' ', 0, 0);
        marks.append({0, int(match.capturedStart()), int(match.capturedEnd()), QStringLiteral("discuss-about"),
                      QStringLiteral("verb patterns"), QStringLiteral("discuss は他動詞なので about は要りません"), {verb}});
    }
    return marks;
}

QList<GrammarMark> EnglishChecker::checkLetter(int, const std::function<QString(int)> &) const
{
    return {};
}
