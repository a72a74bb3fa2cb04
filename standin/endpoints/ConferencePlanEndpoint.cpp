/*
 * Serves the user's meeting-plan table: install creates it and registers list, details, save and
 * delete actions, and seedDemo adds demo rows for a user with none. kTexts gives the one order in
 * which the schema columns, the details SELECT list, the INSERT placeholders and the UPDATE
 * assignments are built, so bound values line up with columns by position. Lists and deletes go
 * through the RecordTable from plans(). Details, saves and seeding run their own SQL under the
 * database lock.
 */
#include "ConferencePlanEndpoint.h"

#include "EndpointSupport.h"
#include "RecordTable.h"
#include "StandInDb.h"
#include "StandInServer.h"

namespace {

const QString kWord = QStringLiteral("conferenceplan");
const QString kIdColumn = QStringLiteral("ConferencePlan_Id");

// The plan's texts in the order the form sends them.
const QStringList kTexts{"ConferencePlan_Name",       "ConferencePlan_Topic",    "ConferencePlan_Guimo",
                         "ConferencePlan_Huiqi",      "ConferencePlan_Zhubanfang", "ConferencePlan_Chuxiren",
                         "ConferencePlan_Buzhi",      "ConferencePlan_YiCheng",  "ConferencePlan_Contact",
                         "ConferencePlan_Telephone"};

// Texts a plan cannot do without, with the refusal when one is empty.
const QList<QPair<QString, QString>> kRequired{{"ConferencePlan_Name", "会议名称不能为空"},
                                               {"ConferencePlan_Topic", "会议主题不能为空"},
                                               {"ConferencePlan_Contact", "联系人不能为空"},
                                               {"ConferencePlan_Telephone", "联系电话不能为空"}};

const RecordTable &plans()
{
    // A list row leaves out the topic and the three long texts.
    static const RecordTable table{kWord,
                                   kIdColumn,
                                   {kIdColumn, "NewId", "ConferencePlan_Name", "ConferencePlan_Guimo",
                                    "ConferencePlan_Huiqi", "ConferencePlan_Zhubanfang", "ConferencePlan_Contact",
                                    "ConferencePlan_Telephone", "CreateDate"},
                                   {"ConferencePlan_Name", "ConferencePlan_Topic", "ConferencePlan_Zhubanfang"}};
    return table;
}

StandInReply pageList(StandInServer &server, const StandInRequest &r)
{
    const QString user = r.field("user");
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    // Newest plans first.
    return plans().pageList(server, r, QStringLiteral("UserName = ?"), {user}, kIdColumn + QStringLiteral(" DESC"));
}

StandInReply info(StandInServer &server, const StandInRequest &r)
{
    QMutexLocker guard(&server.db()->lock());
    QSqlQuery q = server.db()->exec(
        QStringLiteral("SELECT %1, NewId, %2, CreateDate, UserName, UserId FROM %3 WHERE %1 = ?")
            .arg(kIdColumn, kTexts.join(QStringLiteral(", ")), kWord),
        {EndpointSupport::positiveId(r.field("taskid"))});
    if (!q.next())
        return StandInReply::failure(QStringLiteral("记录不存在"));
    return EndpointSupport::success(QStringLiteral("获取成功"), {{"data", EndpointSupport::rowJson(q)}});
}

StandInReply save(StandInServer &server, const StandInRequest &r)
{
    const QString user = r.field("UserName");
    bool ok = false;
    const int id = r.field("ConferecePlan_Id").trimmed().toInt(&ok);
    if (user.isEmpty())
        return StandInReply::failure(QStringLiteral("用户名不能为空"));
    if (!ok || id < 0)
        return StandInReply::failure(QStringLiteral("记录编号错误"));
    // A text of only white space counts as empty.
    for (const auto &required : kRequired) {
        if (r.field(required.first).trimmed().isEmpty())
            return StandInReply::failure(required.second);
    }
    QVariantList texts;
    QStringList assignments;
    for (const QString &key : kTexts) {
        // `texts` and `assignments` are built in step, so the nth value binds to the nth "= ?".
        texts << r.field(key).trimmed();
        assignments << key + QStringLiteral(" = ?");
    }
    texts = EndpointSupport::storable(texts);
    QMutexLocker guard(&server.db()->lock());
    StandInDb *db = server.db();
    if (id == 0) {
        const QString newId = EndpointSupport::newIdOrMade(r.field("NewId"));
        // For ten texts this gives "?, ?, ?" followed by ten ", ?": 13 placeholders for UserName,
        // UserId, NewId and the texts.
        QSqlQuery q = db->exec(QStringLiteral("INSERT INTO %1 (UserName, UserId, NewId, %2) VALUES (?, ?, ?%3)")
                                   .arg(kWord, kTexts.join(QStringLiteral(", ")),
                                        QStringLiteral(", ?").repeated(kTexts.size())),
                               QVariantList{user, r.field("UserId").toInt(), newId} + texts);
        if (!q.isActive())
            return StandInReply::failure(QStringLiteral("保存失败"));
        return EndpointSupport::success(QStringLiteral("保存成功"),
                                        {{"data", QJsonObject{{kIdColumn, q.lastInsertId().toInt()}, {"NewId", newId}}}});
    }
    // Edits check the owner first; a row of another user is refused.
    QSqlQuery owner = db->exec(QStringLiteral("SELECT UserName FROM %1 WHERE %2 = ?").arg(kWord, kIdColumn), {id});
    if (!owner.next())
        return StandInReply::failure(QStringLiteral("记录不存在"));
    if (owner.value(0).toString() != user)
        return StandInReply::failure(QStringLiteral("无权修改此记录"));
    // An edited plan keeps its NewId.
    if (!db->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(kWord, assignments.join(QStringLiteral(", ")), kIdColumn),
                  texts + QVariantList{id})
             .isActive())
        return StandInReply::failure(QStringLiteral("保存失败"));
    return EndpointSupport::success(QStringLiteral("保存成功"), {{"data", QJsonObject{{kIdColumn, id}}}});
}

} // namespace

void ConferencePlanEndpoint::install(StandInServer &server)
{
    QStringList columns;
    for (const QString &key : kTexts)
        columns << key + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    server.db()->ensureSchema({QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 INTEGER PRIMARY KEY AUTOINCREMENT, "
                                              "UserName TEXT NOT NULL, UserId INTEGER NOT NULL DEFAULT 0, "
                                              "NewId TEXT NOT NULL, %3, "
                                              "CreateDate INTEGER NOT NULL DEFAULT (strftime('%s','now')))")
                                   .arg(kWord, kIdColumn, columns.join(QStringLiteral(", ")))});
    server.addAction(kWord, QStringLiteral("pagelist"), [&server](const StandInRequest &r) { return pageList(server, r); });
    server.addAction(kWord, QStringLiteral("getinfo"), [&server](const StandInRequest &r) { return info(server, r); });
    server.addAction(kWord, QStringLiteral("saverecord"), [&server](const StandInRequest &r) { return save(server, r); });
    server.addAction(kWord, QStringLiteral("DelRecords"), [&server](const StandInRequest &r) {
        QList<int> ids;
        StandInReply refusal;
        // Deletes only when idsOf accepts the whole list; otherwise its refusal is the reply.
        return RecordTable::idsOf(r.field("taskids"), &ids, &refusal) ? plans().remove(server, ids) : refusal;
    });
    server.addAction(kWord, QStringLiteral("DelRecord"), [&server](const StandInRequest &r) {
        const int id = EndpointSupport::positiveId(r.field("taskid"));
        // A 0 from positiveId matches no row, so it is refused without touching the table.
        return id ? plans().remove(server, {id}) : StandInReply::failure(QStringLiteral("记录不存在"));
    });
}

void ConferencePlanEndpoint::seedDemo(StandInServer &server, const QString &user)
{
    // Each row holds ten texts in the order of kTexts.
    static const char *const demo[][10] = {
        {"年度工作总结会", "总结全年工作，部署来年任务", "120人", "2天", "集团办公室", "各部门负责人、职工代表",
         "主席台两排，台下课桌式", "一、工作报告\n二、分组讨论\n三、表彰", "张伟", "010-62345678"},
        {"新产品发布会", "发布新一代会议转写系统", "300人", "半天", "市场部", "媒体记者、合作伙伴",
         "剧院式，设签到台", "一、致辞\n二、产品演示\n三、答记者问", "李娜", "13812345678"},
        {"季度安全培训", "安全生产知识培训", "60人", "1天", "安全保卫处", "各车间安全员", "课桌式",
         "一、讲座\n二、案例分析\n三、考试", "陈静", "0571-88886666"}};
    QMutexLocker guard(&server.db()->lock());
    StandInDb *db = server.db();
    // Seeds only a user with no plans, so repeated calls add nothing.
    if (EndpointSupport::countOf(db->exec(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UserName = ?").arg(kWord), {user})) > 0)
        return;
    for (const auto &plan : demo) {
        // UserId takes its default of 0.
        QVariantList values{user, EndpointSupport::makeNewId()};
        for (const char *text : plan)
            values << QString::fromUtf8(text);
        db->exec(QStringLiteral("INSERT INTO %1 (UserName, NewId, %2) VALUES (?, ?%3)")
                     .arg(kWord, kTexts.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(kTexts.size())),
                 values);
    }
}
