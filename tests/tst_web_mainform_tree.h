/*
 * Parses an indented text description of a widget tree into FormNode objects owned by a FormTree.
 * load drops blank and '#' lines, expand replaces each "@use" line with a named "@template" block,
 * and build turns the result into nodes whose parent is the nearest less-indented line. It also
 * collects "%order" lines and applies "!name" patch lines once the whole tree exists. byName is
 * rebuilt after patching because a patch may rename a node. On failure load returns false and
 * error holds the reason.
 */
#pragma once

// Reader of tests/data/mainform_tree.txt, the expected widget tree of the
// main window form (the notation is described at the top of that file).

#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>
#include <memory>

// One widget, layout or spacer; kids own the children, while up is a non-owning pointer to the
// parent (null for the root).
struct FormNode
{
    QString name;
    QString cls;                 // empty for a spacer
    QMap<QString, QString> attrs;
    // Stays -1 unless the line began with a "[row,column]" token.
    int row = -1;                // cell of a form layout
    int column = -1;
    bool spacer = false;
    int spacerW = 0, spacerH = 0;
    QString hpol, vpol;          // spacer policies
    FormNode *up = nullptr;
    std::vector<std::unique_ptr<FormNode>> kids;

    bool isLayout() const { return cls.endsWith(QLatin1String("Layout")); }
};

struct FormTree
{
    std::unique_ptr<FormNode> root;
    // Filled depth-first from the root; with duplicate names the later node in that order replaces
    // the earlier.
    QHash<QString, FormNode *> byName;
    // One entry per "%order" line, holding the tokens after the keyword.
    QVector<QStringList> orders;
    QString error;

    bool load(const QString &path);

private:
    QStringList expand(const QStringList &lines);
    bool build(const QStringList &lines);
    void index(FormNode *n);
};

namespace formtree {

// Counts only leading spaces, so a tab ends the indentation.
inline int indentOf(const QString &line)
{
    int i = 0;
    while (i < line.size() && line.at(i) == QLatin1Char(' '))
        ++i;
    return i;
}

// Splits on blanks; "double quoted" values may hold blanks and \" escapes.
inline QStringList tokens(const QString &text)
{
    QStringList out;
    QString cur;
    // any records that a quote was seen, so "" yields an empty token; a "" b gives the three
    // tokens a, empty and b.
    bool quoted = false, any = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted && c == QLatin1Char('\\') && i + 1 < text.size()) {
            cur += text.at(++i);
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (any || !cur.isEmpty())
                out << cur;
            cur.clear();
            any = false;
        } else {
            cur += c;
        }
    }
    if (any || !cur.isEmpty())
        out << cur;
    return out;
}

inline QMap<QString, QString> attributes(const QStringList &toks)
{
    QMap<QString, QString> m;
    for (const QString &t : toks) {
        // A token without '=' gives -1, so both left and mid return the whole token: "flag" maps
        // flag to flag; a repeated key keeps its last value.
        const int eq = t.indexOf(QLatin1Char('='));
        m.insert(t.left(eq), t.mid(eq + 1));
    }
    return m;
}

} // namespace formtree

inline bool FormTree::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot open ") + path;
        return false;
    }
    QStringList lines;
    // Lines are kept untrimmed because later steps read their indentation.
    for (const QString &l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString t = l.trimmed();
        if (!t.isEmpty() && !t.startsWith(QLatin1Char('#')))
            lines << l;
    }
    return build(expand(lines));
}

// Replaces every "@use" by its template, filled in.
inline QStringList FormTree::expand(const QStringList &lines)
{
    using namespace formtree;
    QHash<QString, QStringList> templates;
    QStringList rest;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QLatin1String("@template "))) {
            // 10 is the length of "@template "; its lines up to "@end", or to the file's end, keep
            // their own indentation.
            const QString name = lines[i].mid(10).trimmed();
            while (++i < lines.size() && lines[i].trimmed() != QLatin1String("@end"))
                templates[name] << lines[i];
        } else {
            rest << lines[i];
        }
    }
    QStringList out;
    for (int i = 0; i < rest.size(); ++i) {
        const QString t = rest[i].trimmed();
        if (!t.startsWith(QLatin1String("@use "))) {
            out << rest[i];
            continue;
        }
        const int base = indentOf(rest[i]);
        const QStringList toks = tokens(t);
        const auto args = attributes(toks.mid(2));
        QStringList body;
        // The body is every following line indented deeper than the "@use" line, with base + 2
        // characters cut so it is relative to the block.
        while (i + 1 < rest.size() && indentOf(rest[i + 1]) > base)
            body << rest[++i].mid(base + 2);
        const QString word = args.value(QStringLiteral("W"));
        // Lowers only the first letter: W=SaveAll makes {w} saveAll.
        const QString lower = word.left(1).toLower() + word.mid(1);
        // An unknown template name expands to nothing, so the "@use" line and its body are
        // dropped.
        for (QString l : templates.value(toks.value(1))) {
            l.replace(QLatin1String("{W}"), word)
                .replace(QLatin1String("{w}"), lower)
                .replace(QLatin1String("{T}"), args.value(QStringLiteral("T")));
            if (l.trimmed() == QLatin1String("{BODY}")) {
                // The body sits at the "@use" indent plus the indent of the {BODY} line within the
                // template.
                const QString pad(base + indentOf(l), QLatin1Char(' '));
                for (const QString &b : body)
                    out << pad + b;
            } else {
                out << QString(base, QLatin1Char(' ')) + l;
            }
        }
    }
    return out;
}

inline bool FormTree::build(const QStringList &lines)
{
    using namespace formtree;
    static const QRegularExpression cell(QStringLiteral("^\\[(\\d+),(\\d+)\\]$"));
    static const QRegularExpression wxh(QStringLiteral("^(\\d+)x(\\d+)$"));
    QVector<QPair<int, FormNode *>> stack;
    QVector<QStringList> patches;
    for (const QString &line : lines) {
        QStringList toks = tokens(line.trimmed());
        if (toks.first().startsWith(QLatin1Char('!'))) {
            patches << toks;
            continue;
        }
        if (toks.first() == QLatin1String("%order")) {
            orders << toks.mid(1);
            continue;
        }
        auto node = std::make_unique<FormNode>();
        const auto m = cell.match(toks.first());
        if (m.hasMatch()) {
            node->row = m.captured(1).toInt();
            node->column = m.captured(2).toInt();
            toks.removeFirst();
        }
        // Spacer form is "~name WxH hpol vpol"; a missing or malformed size leaves both dimensions
        // 0.
        if (toks.first().startsWith(QLatin1Char('~'))) {
            node->spacer = true;
            node->name = toks[0].mid(1);
            const auto s = wxh.match(toks.value(1));
            node->spacerW = s.captured(1).toInt();
            node->spacerH = s.captured(2).toInt();
            node->hpol = toks.value(2);
            node->vpol = toks.value(3);
        } else {
            node->name = toks.value(0);
            node->cls = toks.value(1);
            node->attrs = attributes(toks.mid(2));
        }
        const int ind = indentOf(line);
        // Pops entries at the same or deeper indent, leaving the parent on top: lines at 0, 2, 2
        // make the third a sibling of the second.
        while (!stack.isEmpty() && stack.last().first >= ind)
            stack.removeLast();
        FormNode *raw = node.get();
        if (stack.isEmpty()) {
            // Any line that empties the stack after the first root is a second root.
            if (root) {
                error = QStringLiteral("two roots: ") + raw->name;
                return false;
            }
            root = std::move(node);
        } else {
            raw->up = stack.last().second;
            raw->up->kids.push_back(std::move(node));
        }
        // Spacers are pushed too, so deeper lines under them become their kids.
        stack.append({ind, raw});
    }
    index(root.get());
    // Patches run after indexing, so a patch may come before the node it names in the file.
    for (const QStringList &p : patches) {
        FormNode *n = byName.value(p.first().mid(1));
        if (!n) {
            error = QStringLiteral("patch of unknown node ") + p.first();
            return false;
        }
        const auto a = attributes(p.mid(1));
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (it.key() == QLatin1String("name"))
                n->name = it.value();
            else
                n->attrs[it.key()] = it.value();
        }
    }
    // Cleared and rebuilt because a "name" patch leaves the old key pointing at the renamed node.
    byName.clear();
    index(root.get());
    return true;
}

inline void FormTree::index(FormNode *n)
{
    byName.insert(n->name, n);
    for (auto &k : n->kids)
        index(k.get());
}
