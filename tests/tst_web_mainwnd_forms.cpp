// The main window's forms as a user fills them: the real-time meeting form
// (create and modify) and the checks of the offline and fast upload forms,
// checked by what the stand-in received and the boxes the window showed.
#include "CMainWnd.h"
#include "CommonUtils.h"
#include "DateTime/DateTimeEdit.h"
#include "MainWndFixture.h"
#include "UiHelper.h"
#include "Widget/MulSelectComboBox.h"
#include "item/RealTimeConfListItem.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStackedWidget>
#include <QtTest>

namespace {

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Merges extra into the success envelope; a key in extra replaces the one already there.
QByteArray success(const QJsonObject &extra = {})
{
    QJsonObject reply{{"status", "success"}, {"message", "ok"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        reply.insert(it.key(), it.value());
    return json(reply);
}

// Two models; the combo box lists a default model first, then these in order.
const QByteArray kModels = success({{"data", QJsonArray{QJsonObject{{"NewId", "m-1"}, {"TxtName", "模型一"}},
                                                        QJsonObject{{"NewId", "m-2"}, {"TxtName", "模型二"}}}}});
const QByteArray kParticipants = success({{"data", QJsonArray{QJsonObject{{"TrueName", "张三"}},
                                                              QJsonObject{{"TrueName", "李四"}},
                                                              QJsonObject{{"TrueName", "王五"}}}}});
const QRegularExpression kNewId(QStringLiteral("^[0-9a-f]{32}$"));
// The default task name proposed when a form opens: 12 digits.
const QRegularExpression kClockName(QStringLiteral("^[0-9]{12}$"));

QStringList itemTexts(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

class TestMainWndForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void meetingFormCreatesAndModifies();
    void uploadFormsCheckTheirFields();

private:
    template <class T> T *w(const QString &name) { return m_fx->find<T>(name); }
    // A real mouse click, so the button's clicked signal runs as it does for a user.
    void click(const QString &button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }
    // "endpoint:action" of every request the stand-in received from `from` on.
    QStringList sentSince(int from);
    // value() with index -1 returns an empty string, so an empty box list gives "" rather than
    // failing.
    QString lastBox() const { return m_fx->boxes().texts().value(m_fx->boxes().texts().size() - 1); }

    MainWndFixture *m_fx = nullptr;
};

void TestMainWndForms::initTestCase()
{
    UiHelper::SetChinese();
}

void TestMainWndForms::init()
{
    m_fx = new MainWndFixture;
    QVERIFY(m_fx->isReady());
}

void TestMainWndForms::cleanup()
{
    delete m_fx;
    m_fx = nullptr;
}

// path.mid(1) drops the leading '/', so a SaveRecord to /realtimeconf becomes
// "realtimeconf:SaveRecord".
QStringList TestMainWndForms::sentSince(int from)
{
    QStringList sent;
    const QList<RecordedRequest> all = m_fx->standIn().requests();
    for (int i = from; i < all.size(); ++i)
        sent << all[i].path.mid(1) + QLatin1Char(':') + QString::fromUtf8(all[i].field("action"));
    return sent;
}

void TestMainWndForms::meetingFormCreatesAndModifies()
{
    StandIn &server = m_fx->standIn();
    server.reply("txttrain/getmodel", kModels);
    server.reply("canhuiren/getcombolist", kParticipants);
    // One listed meeting, Task_Id 7, whose card is later used to modify it.
    server.reply("realtimeconf/pagelist",
                 success({{"total", 1},
                          {"data", QJsonArray{QJsonObject{{"Task_Id", 7}, {"TaskName", "旧会"}, {"TaskState", 0}}}}}));
    QVERIFY(m_fx->openWindow());
    QListWidget *list = w<QListWidget>("listWidgetRealTimeConf");
    QTRY_COMPARE(list->count(), 1);

    // The request count before creating, so sentSince looks only at what creating caused.
    const int before = server.requests().size();
    click("btnRealTimeConfCreate");
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 1);
    QCOMPARE(w<QLabel>("labCreateRealTimeConfTitle")->text(), QString("新建实时会议"));
    // A new record has the hidden id 0, which is sent as Task_Id "0".
    QCOMPARE(w<QLineEdit>("txtRealtimeConf_Id")->text(), QString("0"));
    QVERIFY(w<QLineEdit>("txtRealtimeConf_Id")->isHidden());
    QVERIFY(kClockName.match(w<QLineEdit>("txtTaskName")->text()).hasMatch());
    auto models = w<QComboBox>("txtModelName");
    QCOMPARE(itemTexts(models), QStringList({"默认模型", "模型一", "模型二"}));
    QCOMPARE(models->currentIndex(), 0);
    auto participants = w<MulSelectComboBox>("txtCanHuiRen");
    QCOMPARE(participants->count(), 3);
    QVERIFY(participants->currentText().isEmpty());

    // The form's checks, in their order; none sends anything.
    struct Check
    {
        QString name, speaker;
        QStringList ticked;
        QString text;
    };
    // Each row fails one check. A name or speaker of spaces only counts as empty, and a warning
    // box (BoxWarn) is the only effect.
    const QList<Check> checks{{"周会", "张工", {}, "请选择参会人"},
                              {"   ", "张工", {"张三"}, "会议名称不能为空"},
                              {"周会", "  ", {"张三"}, "主讲人不能为空"}};
    for (const Check &check : checks) {
        w<QLineEdit>("txtTaskName")->setText(check.name);
        w<QLineEdit>("txtSpeaker")->setText(check.speaker);
        participants->setCurrentText(check.ticked);
        m_fx->boxes().clear();
        click("btnCreateRealTimeConfSave");
        QCOMPARE(m_fx->boxes().texts(), QStringList({check.text}));
        QCOMPARE(m_fx->boxes().shown().first().type, int(UiHelper::BoxWarn));
    }
    QVERIFY(m_fx->requests("realtimeconf", "SaveRecord").isEmpty());

    // Replies that store nothing leave the form as it is.
    w<QLineEdit>("txtTaskName")->setText(" 周会 ");
    w<QLineEdit>("txtSpeaker")->setText(" 张工 ");
    participants->setCurrentText({"王五"});
    w<QLineEdit>("txtAddress")->setText("");
    // Index 2 is the second model, so ModelNewId "m-2" is sent.
    models->setCurrentIndex(2);
    // A malformed body and an HTTP error both show the server error text; a "fail" status shows
    // the failed-operation text. The form stays on page 1 each time.
    const QList<QPair<QJsonObject, QString>> refusals{
        {QJsonObject{{"mode", "malformed"}, {"body", "<html>busy</html>"}}, "服务端出错!"},
        {QJsonObject{{"mode", "reply"}, {"body", R"({"status":"fail","message":"x"})"}}, "操作失败!"},
        {QJsonObject{{"mode", "httperror"}}, "服务端出错!"}};
    for (const auto &refusal : refusals) {
        QJsonObject script = refusal.first;
        script.insert("target", "realtimeconf/SaveRecord");
        // Each scripted answer serves one request, so the next press meets the next script.
        script.insert("times", 1);
        server.script(script);
        m_fx->boxes().clear();
        click("btnCreateRealTimeConfSave");
        QCOMPARE(m_fx->boxes().texts(), QStringList({refusal.second}));
        QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 1);
    }

    server.reply("realtimeconf/SaveRecord", success());
    m_fx->boxes().clear();
    click("btnCreateRealTimeConfSave");
    // On success the page returns to the list (index 0) and no box is shown.
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 0);
    QVERIFY(m_fx->boxes().texts().isEmpty());
    const QStringList sent = sentSince(before);
    // Opening the form loads the models and participants first; saving sends SaveRecord and then
    // refreshes the list.
    QCOMPARE(sent.mid(0, 2), QStringList({"txttrain:getmodel", "canhuiren:getcombolist"}));
    QCOMPARE(sent.mid(sent.size() - 2), QStringList({"realtimeconf:SaveRecord", "realtimeconf:pagelist"}));
    const RecordedRequest created = m_fx->requests("realtimeconf", "SaveRecord").last();
    QCOMPARE(created.fieldNames(), QStringList({"action", "UserName", "UserId", "NewId", "TaskName", "Speaker",
                                                "CanHuiRen", "Address", "ModelName", "ModelNewId", "TaskDate",
                                                "Task_Id"}));
    QCOMPARE(created.field("UserName"), server.demoUser().toUtf8());
    QCOMPARE(created.field("UserId"), QByteArray("1"));
    QVERIFY(kNewId.match(created.field("NewId")).hasMatch());
    QCOMPARE(QString::fromUtf8(created.field("TaskName")), QString("周会"));
    QCOMPARE(QString::fromUtf8(created.field("Speaker")), QString("张工"));
    // The first participant is still ticked from the checks above, and the one set later is added;
    // ticked names are joined with commas.
    QCOMPARE(QString::fromUtf8(created.field("CanHuiRen")), QString("张三,王五"));
    QCOMPARE(created.field("Address"), QByteArray());
    QCOMPARE(QString::fromUtf8(created.field("ModelName")), QString("模型二"));
    QCOMPARE(created.field("ModelNewId"), QByteArray("m-2"));
    // TaskDate is sent as the date edit's text.
    QCOMPARE(QString::fromUtf8(created.field("TaskDate")), w<DateTimeEdit>("txtTaskDate")->currentText());
    QCOMPARE(created.field("Task_Id"), QByteArray("0"));

    // Modify: the form fills from getinfo; a participant who is gone is dropped.
    server.reply("realtimeconf/getinfo",
                 success({{"data", QJsonObject{{"TaskName", "旧会"}, {"Speaker", "老王"}, {"CanHuiRen", "李四,赵六"},
                                               {"Address", "三楼"}, {"TaskDate", 1700000000},
                                               {"ModelName", "模型一"}}}}));
    QTRY_COMPARE(list->count(), 1);
    auto card = qobject_cast<RealTimeConfListItem *>(list->itemWidget(list->item(0)));
    // The card's modify button sends getinfo with the card's task id.
    card->findChild<QPushButton *>("modItemBtn")->click();
    const RecordedRequest info = m_fx->requests("realtimeconf", "getinfo").last();
    QCOMPARE(info.fieldNames(), QStringList({"action", "serial", "taskid"}));
    QCOMPARE(info.field("taskid"), QByteArray("7"));
    QCOMPARE(w<QStackedWidget>("stackedRealTimeConf")->currentIndex(), 1);
    QCOMPARE(w<QLabel>("labCreateRealTimeConfTitle")->text(), QString("修改会议记录"));
    QCOMPARE(w<QLineEdit>("txtRealtimeConf_Id")->text(), QString("7"));
    QCOMPARE(w<QLineEdit>("txtSpeaker")->text(), QString("老王"));
    QCOMPARE(participants->currentText(), QStringList({"李四"}));
    // The stored seconds are shown through convertUtcTime, and the same text is sent back on save.
    const QString storedDate = CommonUtils::convertUtcTime(1700000000);
    QCOMPARE(w<DateTimeEdit>("txtTaskDate")->currentText(), storedDate);
    QCOMPARE(models->currentText(), QString("模型一"));
    QVERIFY(m_fx->window()->loadingLayer()->isHidden());

    // Saving the modified record keeps Task_Id 7 but sends a new NewId. The model is matched by
    // name, so ModelNewId becomes m-1.
    click("btnCreateRealTimeConfSave");
    const RecordedRequest modified = m_fx->requests("realtimeconf", "SaveRecord").last();
    QCOMPARE(modified.field("Task_Id"), QByteArray("7"));
    QVERIFY(kNewId.match(modified.field("NewId")).hasMatch());
    QVERIFY(modified.field("NewId") != created.field("NewId"));
    QCOMPARE(QString::fromUtf8(modified.field("TaskName")), QString("旧会"));
    QCOMPARE(QString::fromUtf8(modified.field("CanHuiRen")), QString("李四"));
    QCOMPARE(QString::fromUtf8(modified.field("Address")), QString("三楼"));
    QCOMPARE(QString::fromUtf8(modified.field("TaskDate")), storedDate);
    QCOMPARE(modified.field("ModelNewId"), QByteArray("m-1"));
}

void TestMainWndForms::uploadFormsCheckTheirFields()
{
    m_fx->standIn().reply("txttrain/getmodel", kModels);
    for (const char *page : {"offlineconf/pagelist", "voicefast/pagelist"})
        m_fx->standIn().reply(page, success({{"total", 0}, {"data", QJsonArray()}}));
    QVERIFY(m_fx->openWindow());
    // Only paths are used here; no audio file is written into this folder.
    const QString audio = QDir(m_fx->workDir().path()).filePath("audio");
    QVERIFY(QDir().mkpath(audio));

    // Choosing the file: only ".wav" and ".mp3", exactly so written.
    click("btnTabVoiceFast");
    click("btnVoiceFastUploadVoice");
    QCOMPARE(w<QStackedWidget>("stackedVoiceFast")->currentIndex(), 1);
    QVERIFY(kClockName.match(w<QLineEdit>("txtVoiceFastTaskName")->text()).hasMatch());
    QCOMPARE(itemTexts(w<QComboBox>("txtVoiceFastModelName")), QStringList({"默认模型", "模型一", "模型二"}));
    QLineEdit *fastFile = w<QLineEdit>("txtVoiceFastFilePath");
    // The extension check is case-sensitive: ".WAV" is refused and the path field stays empty.
    m_fx->queueFileAnswer(audio + "/loud.WAV");
    click("btnVoiceFastSelectFile");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"请上传音频"}));
    QCOMPARE(fastFile->text(), QString());
    m_fx->queueFileAnswer(audio + "/talk.mp3");
    click("btnVoiceFastSelectFile");
    QCOMPARE(fastFile->text(), audio + "/talk.mp3");
    click("btnVoiceFastSelectFile"); // cancelled: the choice stays
    QCOMPARE(fastFile->text(), audio + "/talk.mp3");
    // The first two dialogs start in the current folder's data/. The third starts in the audio
    // folder, because only an accepted choice is remembered.
    const QString filter = "WAV Files(*.wav);;MP3 Files(*.mp3);;All Files(*.*)";
    QCOMPARE(m_fx->fileDialogs(),
             QStringList({"请选择音频|" + QDir::currentPath() + "/data/|" + filter,
                          "请选择音频|" + QDir::currentPath() + "/data/|" + filter, "请选择音频|" + audio + "/|" + filter}));

    m_fx->boxes().clear();
    // An emptied name is refused with the fast form's own warning.
    w<QLineEdit>("txtVoiceFastTaskName")->clear();
    click("btnCreateVoiceFastSave");
    QCOMPARE(m_fx->boxes().texts(), QStringList({"任务名称不能为空！"}));

    // The offline form's checks, in their order; none starts an upload.
    click("btnTabOffLineConf");
    click("btnOffLineConfUploadVoice");
    struct Check
    {
        QString name, speaker, participants, file, text;
    };
    const QString wav = audio + "/talk.wav";
    // The offline form's rows, each failing one check: an empty or spaces-only name, speaker or
    // participants field, then a missing file or an upper-case extension.
    const QList<Check> checks{{"", "张工", "甲", wav, "会议名称不能为空！"},
                              {"周会", "  ", "甲", wav, "主讲人不能为空"},
                              {"周会", "张工", " ", wav, "参会人不能为空"},
                              {"周会", "张工", "甲", "", "请上传音频"},
                              {"周会", "张工", "甲", audio + "/talk.WAV", "请上传音频"}};
    for (const Check &check : checks) {
        w<QLineEdit>("txtOffLineConfTaskName")->setText(check.name);
        w<QLineEdit>("txtOffLineConfSpeaker")->setText(check.speaker);
        w<QLineEdit>("txtOffLineConfCanHuiRen")->setText(check.participants);
        w<QLineEdit>("txtOffLineConfFilePath")->setText(check.file);
        m_fx->boxes().clear();
        click("btnCreateOffLineConfSave");
        QCOMPARE(m_fx->boxes().texts(), QStringList({check.text}));
        QCOMPARE(m_fx->boxes().shown().first().type, int(UiHelper::BoxWarn));
    }
    // No check started an upload or raised the loading layer.
    QVERIFY(m_fx->requests("uploadvoice").isEmpty());
    QVERIFY(m_fx->window()->loadingLayer()->isHidden());

    // Opening again: a fresh name, the details emptied.
    click("btnCreateOffLineConfCancel");
    QCOMPARE(w<QStackedWidget>("stackedOffLineConf")->currentIndex(), 0);
    click("btnOffLineConfUploadVoice");
    QVERIFY(kClockName.match(w<QLineEdit>("txtOffLineConfTaskName")->text()).hasMatch());
    for (const char *field : {"txtOffLineConfSpeaker", "txtOffLineConfCanHuiRen", "txtOffLineConfAddress",
                              "txtOffLineConfFilePath"})
        QCOMPARE(w<QLineEdit>(field)->text(), QString());
}

int main(int argc, char *argv[])
{
    // DBUS_SESSION_BUS_ADDRESS is unset before the application starts.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestMainWndForms test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_web_mainwnd_forms.moc"
