/*
 * Keeps each user's replacement words (a spoken word and what replaces it) and common words (a
 * word and a weight level) in two tables of the same shape, each described by a Kind from kinds().
 * install creates both tables and registers the same five list, delete, read and save actions for
 * each kind by pairing every Kind with a table of handler pointers. It then adds the list and
 * switch for replacement words and the vocabulary for common words. Handlers take the database
 * lock for their queries, and the helpers that say the caller holds the lock run inside it. Words
 * belong to the UserName stored with them; saves of existing words and switches check it against
 * the request's user.
 */
#include "WordEndpoint.h"

#include "EndpointSupport.h"
#include "RecordTable.h"
#include "StandInDb.h"
#include "StandInServer.h"

namespace {

const QString kReplace = QStringLiteral("replaceword");
const QString kCommon = QStringLiteral("commonword");
const QStringList kLevels{"一级", "二级", "三级", "四级", "五级"};

// Everything that differs between the two word tables. The handlers take a Kind and build their
// SQL from it; only the first and last text are written, so each kind has exactly two texts.
struct Kind
{
    QString word; // endpoint word and table name
    QString idKey;
    QStringList texts;         // the page's own text keys, in the order it sends them
    QStringList emptyMessages; // the refusal of each text when it is empty
    QStringList searched;      // texts the list's key is looked for in
    bool leveled;              // the second text is a weight level
};

const QList<Kind> &kinds()
{
    // Replacement words search both texts; common words search only VobWord, and their second text
    // must be a level.
    static const QList<Kind> list{
        {kReplace, "ReplaceWord_Id", {"VoiceWord", "ReplaceWord"}, {"语音词不能为空", "替换词不能为空"},
         {"VoiceWord", "ReplaceWord"}, false},
        {kCommon, "CommonWord_Id", {"VobWord", "WordWeights"}, {"常用词不能为空", "权重错误"}, {"VobWord"}, true}};
    return list;
}

const Kind &kindNamed(const QString &word)
{
    // Any word but commonword, unknown ones included, gives the replacement kind.
    return word == kCommon ? kinds().last() : kinds().first();
}

QString columns(const Kind &k)
{
    // For replacement words this is "ReplaceWord_Id, NewId, VoiceWord, ReplaceWord, WordState,
    // CreateDate"; tableOf splits this same text back into columns.
    return (QStringList{k.idKey, "NewId"} + k.texts + QStringList{"WordState", "CreateDate"}).join(", ");
}

// 1 for "一级" up to 5 for "五级"; 0 for any other text.
int levelOf(const QString &text)
{
    // indexOf gives -1 for an absent text, which the +1 turns into 0.
    return kLevels.indexOf(text) + 1;
}

// The owner of a record; empty when there is no such record. The caller holds the lock.
QString ownerOf(StandInServer &server, const Kind &k, int id)
{
    // The table and key come from the Kind, never from the request; only the id is bound.
    QSqlQuery q = server.db()->exec(QStringLiteral("SELECT UserName FROM %1 WHERE %2 = ?").arg(k.word, k.idKey), {id});
    return q.next() ? q.value(0).toString() : QString();
}

// The user's words in the order they were made. The caller holds the lock.
QJsonArray userWords(StandInServer &server, const Kind &k, const QString &user, bool enabledOnly)
{
    // Ordered by the key, which AUTOINCREMENT makes rising, so the oldest word comes first.
    QSqlQuery q = server.db()->exec(QStringLiteral("SELECT %1 FROM %2 WHERE UserName = ?%3 ORDER BY %4")
                                        .arg(columns(k), k.word,
                                             enabledOnly ? QStringLiteral(" AND WordState = 1") : QString(), k.idKey),
                                    {user});
    QJsonArray data;
    while (q.next())
        data.append(EndpointSupport::rowJson(q));
    return data;
}

RecordTable tableOf(const Kind &k)
{
    return {k.word, k.idKey, columns(k).split(QStringLiteral(", ")), k.searched};
}

StandInReply pageList(StandInServer &server, const Kind &k, const StandInRequest &r)
{
    const QString user = r.field("user");
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    // Rows are limited to the user's own and come newest first.
    return tableOf(k).pageList(server, r, QStringLiteral("UserName = ?"), {user}, k.idKey + QStringLiteral(" DESC"));
}

StandInReply removeIds(StandInServer &server, const Kind &k, const QList<int> &ids)
{
    return tableOf(k).remove(server, ids);
}

StandInReply deleteMany(StandInServer &server, const Kind &k, const StandInRequest &r)
{
    QList<int> ids;
    // idList fails on an unusable list; an empty but valid list is refused separately.
    if (!EndpointSupport::idList(r.field("taskids"), &ids))
        return StandInReply::failure(QStringLiteral("记录编号错误"));
    if (ids.isEmpty())
        return StandInReply::failure(QStringLiteral("请选择要删除的记录"));
    return removeIds(server, k, ids);
}

StandInReply deleteOne(StandInServer &server, const Kind &k, const StandInRequest &r)
{
    const int id = EndpointSupport::positiveId(r.field("taskid"));
    if (id == 0)
        return StandInReply::failure(QStringLiteral("记录不存在"));
    return removeIds(server, k, {id});
}

StandInReply info(StandInServer &server, const Kind &k, const StandInRequest &r)
{
    QMutexLocker guard(&server.db()->lock());
    // A taskid that is not a positive number is bound as 0 and matches no row.
    QSqlQuery q = server.db()->exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(columns(k), k.word, k.idKey),
                                    {EndpointSupport::positiveId(r.field("taskid"))});
    if (!q.next())
        return StandInReply::failure(QStringLiteral("记录不存在"));
    return EndpointSupport::success(QStringLiteral("获取成功"), {{"data", EndpointSupport::rowJson(q)}});
}

// An id of 0 adds a word, and any positive id edits that word; a non-number or negative id is
// refused. Texts are trimmed and checked in the kind's order, and the first empty one gives its
// own refusal. For common words the weight must then be one of kLevels, so a WordWeights outside
// them is refused even when not empty.
StandInReply save(StandInServer &server, const Kind &k, const StandInRequest &r)
{
    const QString user = r.field("UserName");
    bool ok = false;
    const int id = r.field(k.idKey).trimmed().toInt(&ok);
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    if (!ok || id < 0)
        return StandInReply::failure(QStringLiteral("记录编号错误"));
    QVariantList texts;
    for (int i = 0; i < k.texts.size(); ++i) {
        const QString text = r.field(k.texts.at(i)).trimmed();
        if (text.isEmpty())
            return StandInReply::failure(k.emptyMessages.at(i));
        texts << text;
    }
    if (k.leveled && levelOf(texts.last().toString()) == 0)
        return StandInReply::failure(QStringLiteral("权重错误"));
    // Only 1 enables a word; the pages send 0 for every other state.
    const int state = r.field("WordState").trimmed() == QLatin1String("1") ? 1 : 0;
    QMutexLocker guard(&server.db()->lock());
    if (id == 0) {
        // The client's NewId is used when given, otherwise one is made; the answer carries it
        // together with the new key.
        const QString newId = EndpointSupport::newIdOrMade(r.field("NewId"));
        QSqlQuery q = server.db()->exec(
            QStringLiteral("INSERT INTO %1 (UserName, UserId, NewId, %2, %3, WordState) VALUES (?, ?, ?, ?, ?, ?)")
                .arg(k.word, k.texts.first(), k.texts.last()),
            QVariantList{user, r.field("UserId").toInt(), newId} + texts + QVariantList{state});
        if (!q.isActive())
            return StandInReply::failure(QStringLiteral("保存失败"));
        return EndpointSupport::success(QStringLiteral("保存成功"),
                                        {{"data", QJsonObject{{k.idKey, q.lastInsertId().toInt()}, {"NewId", newId}}}});
    }
    // An edit must come from the word's owner; it changes neither UserName nor UserId.
    const QString owner = ownerOf(server, k, id);
    if (owner.isEmpty())
        return StandInReply::failure(QStringLiteral("记录不存在"));
    if (owner != user)
        return StandInReply::failure(QStringLiteral("无权修改此记录"));
    // An edited word keeps its NewId.
    const bool saved = server.db()
                           ->exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, WordState = ? WHERE %4 = ?")
                                      .arg(k.word, k.texts.first(), k.texts.last(), k.idKey),
                                  texts + QVariantList{state, id})
                           .isActive();
    if (!saved)
        return StandInReply::failure(QStringLiteral("保存失败"));
    return EndpointSupport::success(QStringLiteral("保存成功"), {{"data", QJsonObject{{k.idKey, id}}}});
}

// Every replacement word of the user, disabled ones included, oldest first.
StandInReply replacementList(StandInServer &server, const StandInRequest &r)
{
    const QString user = r.field("user");
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    QMutexLocker guard(&server.db()->lock());
    return EndpointSupport::success(QStringLiteral("获取成功"),
                                    {{"data", userWords(server, kindNamed(kReplace), user, false)}});
}

// Switches one of the user's replacement words and answers the whole list
// as it stands afterwards, which the live page shows in place of its own.
StandInReply switchReplacement(StandInServer &server, const StandInRequest &r)
{
    const QString user = r.field("user");
    const int id = EndpointSupport::positiveId(r.field("id"));
    const QString state = r.field("state").trimmed();
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    if (state != QLatin1String("0") && state != QLatin1String("1"))
        return StandInReply::failure(QStringLiteral("状态错误"));
    const Kind &k = kindNamed(kReplace);
    QMutexLocker guard(&server.db()->lock());
    // An id of 0 skips the lookup and gets the same not-found refusal as an unknown id.
    const QString owner = id ? ownerOf(server, k, id) : QString();
    if (owner.isEmpty())
        return StandInReply::failure(QStringLiteral("记录不存在"));
    if (owner != user)
        return StandInReply::failure(QStringLiteral("无权修改此记录"));
    if (!server.db()
             ->exec(QStringLiteral("UPDATE replaceword SET WordState = ? WHERE ReplaceWord_Id = ?"), {state.toInt(), id})
             .isActive())
        return StandInReply::failure(QStringLiteral("保存失败"));
    return EndpointSupport::success(QStringLiteral("修改成功"), {{"data", userWords(server, k, user, false)}});
}

// The enabled common words as the engine's vocabulary wants them: the
// weight level as the number 1..5 instead of its text.
StandInReply engineVocabulary(StandInServer &server, const StandInRequest &r)
{
    const QString user = r.field("user");
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    QMutexLocker guard(&server.db()->lock());
    QJsonArray data;
    for (const QJsonValue &word : userWords(server, kindNamed(kCommon), user, true)) {
        QJsonObject o = word.toObject();
        // A stored weight outside kLevels becomes 0 here; save refuses such text, while addWord
        // stores whatever texts it is given.
        o.insert("WordWeights", levelOf(o.value("WordWeights").toString()));
        data.append(o);
    }
    return EndpointSupport::success(QStringLiteral("获取成功"), {{"data", data}});
}

} // namespace

void WordEndpoint::install(StandInServer &server)
{
    server.db()->ensureSchema(
        {QStringLiteral("CREATE TABLE IF NOT EXISTS replaceword (ReplaceWord_Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "UserName TEXT NOT NULL, UserId INTEGER NOT NULL DEFAULT 0, NewId TEXT NOT NULL, "
                        "VoiceWord TEXT NOT NULL, ReplaceWord TEXT NOT NULL, WordState INTEGER NOT NULL DEFAULT 1, "
                        "CreateDate INTEGER NOT NULL DEFAULT (strftime('%s','now')))"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS commonword (CommonWord_Id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "UserName TEXT NOT NULL, UserId INTEGER NOT NULL DEFAULT 0, NewId TEXT NOT NULL, "
                        "VobWord TEXT NOT NULL, WordWeights TEXT NOT NULL, WordState INTEGER NOT NULL DEFAULT 1, "
                        "CreateDate INTEGER NOT NULL DEFAULT (strftime('%s','now')))")});
    using Handler = StandInReply (*)(StandInServer &, const Kind &, const StandInRequest &);
    // The five shared actions, registered once for each kind, so replaceword and commonword answer
    // the same action names.
    const QList<QPair<QString, Handler>> actions{{"pagelist", &pageList}, {"DelRecords", &deleteMany},
                                                 {"DelRecord", &deleteOne}, {"getinfo", &info},
                                                 {"SaveRecord", &save}};
    for (const Kind &kind : kinds()) {
        for (const auto &action : actions) {
            const Handler handler = action.second;
            // A pointer into the list from kinds(), which is a function-local static, stays valid
            // for every later request.
            const Kind *k = &kind;
            server.addAction(kind.word, action.first,
                             [&server, k, handler](const StandInRequest &r) { return handler(server, *k, r); });
        }
    }
    // Actions that only one kind has.
    server.addAction(kReplace, QStringLiteral("replist"),
                     [&server](const StandInRequest &r) { return replacementList(server, r); });
    server.addAction(kReplace, QStringLiteral("upstate"),
                     [&server](const StandInRequest &r) { return switchReplacement(server, r); });
    server.addAction(kCommon, QStringLiteral("rtcwordlist"),
                     [&server](const StandInRequest &r) { return engineVocabulary(server, r); });
}

bool WordEndpoint::addWord(StandInServer &server, const QString &word, const QString &user, const QStringList &texts,
                           int state)
{
    // An unknown word adds a replacement word. Missing texts go in as empty strings, the state is
    // stored as given, and UserId keeps its default 0.
    const Kind &k = kindNamed(word);
    QMutexLocker guard(&server.db()->lock());
    return server.db()
        ->exec(QStringLiteral("INSERT INTO %1 (UserName, NewId, %2, %3, WordState) VALUES (?, ?, ?, ?, ?)")
                   .arg(k.word, k.texts.first(), k.texts.last()),
               EndpointSupport::storable({user, EndpointSupport::makeNewId(), texts.value(0), texts.value(1), state}))
        .isActive();
}

int WordEndpoint::count(StandInServer &server, const QString &word, const QString &user)
{
    QMutexLocker guard(&server.db()->lock());
    // Counts all of the user's words, enabled or not.
    return EndpointSupport::countOf(server.db()->exec(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UserName = ?").arg(kindNamed(word).word), {user}));
}
