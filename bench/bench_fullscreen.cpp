// Full-screen subtitles over a three-hour meeting: 10 000 final sentences of
// 10-40 characters, each after two or three interim texts, fed through the
// window's text call as the main window feeds it. Prints the mean and 99th
// percentile cost per sentence (with its interims) for the first and the
// last thousand, for the calls alone and with the window's repaint; the
// cost must not grow with the text already shown. Prints figures only.
#include "frmFullScreen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSentences = 10000;
constexpr int kMeasured = 1000;

const Qt::WindowFlags kFloatingFlags = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint;

// Clauses of a meeting's speech, joined into sentences of 10-40 characters.
const char *const kClauses[] = {
    "我们先回顾一下上周的进展", "项目组已经完成了接口联调", "测试环境下周一可以交付",
    "这个问题需要和财务部门再确认", "预算方面还有一些缺口", "请各位负责人会后提交计划",
    "客户那边反馈整体比较满意", "但是交付时间比较紧张", "下一阶段的重点是性能优化",
    "人员安排上需要做一些调整", "市场部的同事补充一下", "今年的目标基本可以完成",
    "数据迁移的方案还在评审", "风险主要集中在第三方依赖", "我建议先做一个小范围试点",
    "大家有没有不同意见", "好的", "这个我同意", "会议纪要由行政统一发送", "下周同一时间继续",
    "关于培训的安排", "新版本已经上线", "线上问题已经全部关闭", "服务器资源需要扩容",
};
constexpr int kClauseCount = int(sizeof(kClauses) / sizeof(kClauses[0]));

QString sentence(QRandomGenerator &random)
{
    const int target = 10 + int(random.bounded(31));
    QString text;
    while (text.size() < target - 1) {
        if (!text.isEmpty())
            text += QStringLiteral("，");
        text += QString::fromUtf8(kClauses[random.bounded(kClauseCount)]);
    }
    return text.left(39) + QStringLiteral("。");
}

struct Cost
{
    double calls = 0;   // ms in the window's text calls
    double painted = 0; // ms including the events that lay out and paint
};

void print(const char *what, const std::vector<Cost> &costs, size_t from)
{
    auto figures = [&](double Cost::*field) {
        std::vector<double> v;
        for (size_t i = from; i < from + kMeasured; ++i)
            v.push_back(costs[i].*field);
        double sum = 0;
        for (double x : v)
            sum += x;
        std::sort(v.begin(), v.end());
        return std::pair<double, double>(sum / v.size(), v[std::min(v.size() - 1, size_t(v.size() * 0.99))]);
    };
    const auto calls = figures(&Cost::calls);
    const auto painted = figures(&Cost::painted);
    std::printf("%s: text calls mean %.3f ms, p99 %.3f ms; with repaint mean %.3f ms, p99 %.3f ms\n", what,
                calls.first, calls.second, painted.first, painted.second);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The window keeps its options in data/config.ini of the working folder.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    QDir().mkdir(QStringLiteral("data"));

    frmFullScreen window;
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setWindowFlags(kFloatingFlags);
    window.setResizeEnable(false);
    window.setMoveEnable(true);
    window.showFullScreen();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    QRandomGenerator random(11);
    std::vector<Cost> costs;
    costs.reserve(kSentences);
    QElapsedTimer whole;
    whole.start();
    for (int n = 1; n <= kSentences; ++n) {
        const QString text = sentence(random);
        // The engine's interim texts grow towards the final one; every
        // twelfth final sentence starts a new indented line.
        const int interims = 2 + int(random.bounded(2));
        const QString finalText = n % 12 == 0 ? QStringLiteral("<br>　　") + text : text;
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= interims; ++i)
            window.showMessage(text.left(text.size() * i / (interims + 1)), true);
        window.showMessage(finalText, false);
        Cost cost;
        cost.calls = double(clock.nsecsElapsed()) / 1e6;
        QCoreApplication::processEvents();
        cost.painted = double(clock.nsecsElapsed()) / 1e6;
        costs.push_back(cost);
    }
    const auto *edit = window.findChild<QPlainTextEdit *>(QStringLiteral("plainSubtilteMsg"));
    std::printf("%d sentences (%d characters, %d lines) in %lld ms\n", kSentences,
                edit ? int(edit->toPlainText().size()) : -1, edit ? edit->document()->blockCount() : -1,
                static_cast<long long>(whole.elapsed()));
    print("first 1000 sentences", costs, 0);
    print("last 1000 sentences", costs, costs.size() - kMeasured);
    return 0;
}
