/*
 * Reads a help book's XML contents file into a flat list of topics, indexes the words of their
 * pages and answers lookups and searches. load fills m_topics, with the tree held as indexes into
 * that list, and m_words, whose entry i belongs to topic i. Page text passes through htmlToText
 * and words before it is stored; a query passes through words as well, so both sides compare in
 * the same form. Lookups and searches see only what the last load left, which is nothing after a
 * failure.
 */
#include "help/helpbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

namespace mercanta {

namespace {

// std::unique drops only neighbouring duplicates, so the sort must come first; hasWordStartingWith
// also relies on the order.
QStringList sortedUnique(QStringList list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

// A page is a file of the book's own folder, never a path or an address.
bool isPlainPageName(const QString &name)
{
    // No slash or colon can match and the first character may not be a dot, so "../a.html" is
    // refused while "a-1.htm" passes. The extension must be in lower case.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9._-]*\\.html?$"));
    return pattern.match(name).hasMatch();
}

QString decodeEntity(const QString &entity)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},     {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},      {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},    {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("mdash"), QString(QChar(0x2014))}, {QStringLiteral("ndash"), QString(QChar(0x2013))},
        {QStringLiteral("hellip"), QString(QChar(0x2026))}, {QStringLiteral("rsquo"), QString(QChar(0x2019))},
        {QStringLiteral("lsquo"), QString(QChar(0x2018))}, {QStringLiteral("ldquo"), QString(QChar(0x201C))},
        {QStringLiteral("rdquo"), QString(QChar(0x201D))}, {QStringLiteral("times"), QString(QChar(0x00D7))},
        {QStringLiteral("rarr"), QString(QChar(0x2192))},
    };
    // Numeric forms may be decimal or hexadecimal: "#8212" and "#x2014" both give the em dash.
    // Zero, numbers above 0x10FFFF and unreadable ones yield nothing.
    if (entity.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = entity.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
            ? entity.mid(2).toUInt(&ok, 16)
            : entity.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF) {
            const char32_t ch = code;
            return QString::fromUcs4(&ch, 1);
        }
        return {};
    }
    // An unknown name goes back into the text as it was written, with its ampersand and semicolon.
    return named.value(entity, QLatin1Char('&') + entity + QLatin1Char(';'));
}

} // namespace

QString HelpBook::folderOf(const QString &programDir)
{
    return QDir(programDir).filePath(QString::fromLatin1(FolderName));
}

bool HelpBook::isInstalled(const QString &programDir)
{
    // Looks only for the index file; load can still fail on its content.
    return QFileInfo(QDir(folderOf(programDir)).filePath(QString::fromLatin1(IndexFileName))).isFile();
}

QString HelpBook::missingMessage()
{
    return QStringLiteral("Unable to display Help Contents. There is no Help associated with this project.");
}

// Replaces the whole book. On failure it returns false with the reason in error, if given, and
// leaves no topics behind, even when many were read before the problem turned up.
bool HelpBook::load(const QString &folder, QString *error)
{
    m_folder = folder;
    m_title.clear();
    m_topics.clear();
    m_roots.clear();
    m_words.clear();

    auto fail = [&](const QString &why) {
        m_title.clear();
        m_topics.clear();
        m_roots.clear();
        m_words.clear();
        if (error)
            *error = why;
        return false;
    };

    const QString indexPath = QDir(folder).filePath(QString::fromLatin1(IndexFileName));
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("The help contents file %1 cannot be opened: %2")
                        .arg(QDir::toNativeSeparators(indexPath), file.errorString()));

    QXmlStreamReader xml(&file);
    QSet<QString> ids;
    QList<int> open; // the topics whose elements enclose the reader's position
    QString problem;
    bool inBook = false;
    while (!xml.atEnd() && problem.isEmpty()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (!inBook) {
                // The root element must be helpbook; anything else is taken for a foreign file and
                // refused.
                if (name != QLatin1String("helpbook")) {
                    problem = QStringLiteral("it does not describe a help book");
                    break;
                }
                inBook = true;
                m_title = xml.attributes().value(QLatin1String("title")).toString().trimmed();
            } else if (name == QLatin1String("topic")) {
                const auto attrs = xml.attributes();
                Topic t;
                t.id = attrs.value(QLatin1String("id")).toString().trimmed();
                t.title = attrs.value(QLatin1String("title")).toString().trimmed();
                t.page = attrs.value(QLatin1String("page")).toString().trimmed();
                if (t.id.isEmpty() || t.title.isEmpty() || t.page.isEmpty()) {
                    problem = QStringLiteral("a topic on line %1 lacks its id, title or page").arg(xml.lineNumber());
                    break;
                }
                if (ids.contains(t.id)) {
                    problem = QStringLiteral("the topic \"%1\" is listed twice").arg(t.id);
                    break;
                }
                if (!isPlainPageName(t.page)) {
                    problem = QStringLiteral("the topic \"%1\" names a page outside the help folder").arg(t.id);
                    break;
                }
                ids.insert(t.id);
                // The innermost open topic is the parent, -1 for a root. Topics are numbered in
                // document order, so with B and C inside A, A is 0 and its children are 1 and 2; a
                // parent's number is always lower than its children's.
                t.parent = open.isEmpty() ? -1 : open.last();
                const int index = int(m_topics.size());
                if (t.parent < 0)
                    m_roots.append(index);
                else
                    m_topics[t.parent].children.append(index);
                m_topics.append(t);
                open.append(index);
            } else if (name == QLatin1String("keyword")) {
                if (open.isEmpty()) {
                    problem = QStringLiteral("a keyword on line %1 belongs to no topic").arg(xml.lineNumber());
                    break;
                }
                // This reads on past the keyword's end tag, so that tag never reaches the branch
                // below. A child element inside the keyword is an XML error and makes the load
                // fail.
                const QString word = xml.readElementText().simplified();
                if (!word.isEmpty())
                    m_topics[open.last()].keywords.append(word);
            } else {
                // An unknown element is skipped with all it encloses, so topics nested in one are
                // not listed.
                xml.skipCurrentElement();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("topic") && !open.isEmpty()) {
            // Keeps the open list in step with the nesting, so that the next topic or keyword goes
            // to the right parent.
            open.removeLast();
        }
    }
    // A problem found above takes precedence; the parser's own error counts only when there was
    // none.
    if (problem.isEmpty() && xml.hasError())
        problem = QStringLiteral("%1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber());
    if (problem.isEmpty() && m_topics.isEmpty())
        problem = QStringLiteral("it lists no topics");
    if (!problem.isEmpty())
        return fail(QStringLiteral("The help contents file %1 cannot be used: %2.")
                        .arg(QDir::toNativeSeparators(indexPath), problem));
    if (m_title.isEmpty())
        m_title = QStringLiteral("Help");

    m_words.reserve(m_topics.size());
    // One entry is appended per topic, in the same order, because search uses one index for both
    // lists.
    for (Topic &t : m_topics) {
        Words w;
        w.title = sortedUnique(words(t.title));
        w.keywords = sortedUnique(words(t.keywords.join(QLatin1Char(' '))));
        QFile page(QDir(folder).filePath(t.page));
        // A page that cannot be opened does not fail the book: the topic stays, marked, and is
        // found by its title and keywords alone.
        t.pageExists = page.open(QIODevice::ReadOnly);
        if (t.pageExists)
            w.text = sortedUnique(words(htmlToText(QString::fromUtf8(page.readAll()))));
        m_words.append(w);
    }
    return true;
}

// Ids are compared exactly, and load refuses duplicates, so at most one topic can match; -1 if
// none does.
int HelpBook::indexOf(const QString &id) const
{
    for (int i = 0; i < m_topics.size(); ++i) {
        if (m_topics[i].id == id)
            return i;
    }
    return -1;
}

int HelpBook::indexOfPage(const QString &fileName) const
{
    for (int i = 0; i < m_topics.size(); ++i) {
        // Unlike ids, page names match in any case. Several topics may share a page, and then the
        // first in book order is returned.
        if (m_topics[i].page.compare(fileName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString HelpBook::pagePath(int topic) const
{
    // An index out of range, such as the -1 of a failed lookup, gives an empty path. Whether the
    // file exists is not checked here.
    if (topic < 0 || topic >= m_topics.size())
        return {};
    return QDir(m_folder).filePath(m_topics[topic].page);
}

QStringList HelpBook::keywords() const
{
    QStringList all;
    for (const Topic &t : m_topics)
        all += t.keywords;
    // Spellings that differ only in case end up side by side, ordered among themselves by the
    // exact comparison. The erase below then keeps the first: of "print" and "Print", "Print"
    // stays.
    std::sort(all.begin(), all.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    all.erase(std::unique(all.begin(), all.end(),
                          [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
              all.end());
    return all;
}

bool HelpBook::hasWordStartingWith(const QStringList &sorted, const QString &prefix)
{
    // Words beginning with the prefix sort directly from the prefix's own place, so testing one
    // word is enough: for "pri" in pack, print, printer the search stops at print. An unsorted
    // list would give wrong answers.
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), prefix);
    return it != sorted.end() && it->startsWith(prefix);
}

// Topics that hold every wanted word, best first; a query word may be just the beginning of a
// stored one. For "print order", a topic titled "Print" with the keyword "print order" and neither
// word on its page scores 20 + 10 for print, 10 for order and 50 for the whole phrase, 90 in all.
QList<int> HelpBook::search(const QString &text) const
{
    const QStringList wanted = sortedUnique(words(text));
    // Without this, a query of blanks or punctuation would match every topic, since no word could
    // fail.
    if (wanted.isEmpty())
        return {};
    const QString phrase = text.simplified();
    QList<QPair<int, int>> scored; // score, topic
    for (int i = 0; i < m_topics.size(); ++i) {
        const Words &w = m_words[i];
        int score = 0;
        bool all = true;
        for (const QString &word : wanted) {
            int s = 0;
            if (hasWordStartingWith(w.title, word))
                s += 20;
            if (hasWordStartingWith(w.keywords, word))
                s += 10;
            if (hasWordStartingWith(w.text, word))
                s += 1;
            // One word found nowhere rules the topic out, however well the others match.
            if (s == 0) {
                all = false;
                break;
            }
            score += s;
        }
        if (!all)
            continue;
        for (const QString &k : m_topics[i].keywords) {
            if (k.compare(phrase, Qt::CaseInsensitive) == 0)
                score += 50;
        }
        scored.append({score, i});
    }
    // The sort is stable, so topics with equal scores stay in book order.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<int> result;
    for (const auto &s : scored)
        result.append(s.second);
    return result;
}

QString HelpBook::htmlToText(const QString &html)
{
    QString out;
    out.reserve(html.size());
    const qsizetype n = html.size();
    qsizetype i = 0;
    // Moves i behind the next occurrence of end, or to the end of the text if there is none, so an
    // unclosed comment or script swallows the rest and the loop still finishes.
    auto skipPast = [&](const QString &end) {
        const qsizetype at = html.indexOf(end, i, Qt::CaseInsensitive);
        i = at < 0 ? n : at + end.size();
    };
    while (i < n) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            // Comments are handled before tags because they may contain ">", which would end a tag
            // too early.
            if (html.mid(i, 4) == QLatin1String("<!--")) {
                i += 4;
                skipPast(QStringLiteral("-->"));
                continue;
            }
            const qsizetype close = html.indexOf(QLatin1Char('>'), i);
            const QString tag = html.mid(i + 1, (close < 0 ? n : close) - i - 1).trimmed().toLower();
            i = close < 0 ? n : close + 1;
            // The name ends at a blank or slash, so "br/" gives "br" and "script src=..." gives
            // "script".
            const QString name = tag.section(QRegularExpression(QStringLiteral("[\\s/>]")), 0, 0,
                                             QString::SectionSkipEmpty);
            if (!tag.startsWith(QLatin1Char('/'))
                && (name == QLatin1String("script") || name == QLatin1String("style")
                    || name == QLatin1String("head"))) {
                // What these elements enclose is not page text and is dropped up to the closing
                // tag; a page's title in its head is therefore not indexed as text.
                skipPast(QStringLiteral("</") + name);
                skipPast(QStringLiteral(">"));
            }
            // Each tag leaves a blank, so that "one<br>two" does not become one word; surplus
            // blanks go at the end.
            out += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('&')) {
            const qsizetype semi = html.indexOf(QLatin1Char(';'), i);
            // A semicolon more than ten characters on is taken as ordinary punctuation, and the
            // ampersand is then copied as it stands.
            if (semi > i && semi - i <= 10) {
                out += decodeEntity(html.mid(i + 1, semi - i - 1));
                i = semi + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out.simplified();
}

// Runs of letters and digits, case-folded: "Bill-to 42" gives bill, to, 42. Order and repeats are
// kept, and callers that need a sorted set use sortedUnique.
QStringList HelpBook::words(const QString &text)
{
    QStringList result;
    QString current;
    for (QChar c : text) {
        if (c.isLetterOrNumber()) {
            current += c;
        } else if (!current.isEmpty()) {
            result.append(current.toCaseFolded());
            current.clear();
        }
    }
    // A word that reaches the end of the text has no separator after it to store it, so it is
    // added here.
    if (!current.isEmpty())
        result.append(current.toCaseFolded());
    return result;
}

} // namespace mercanta
