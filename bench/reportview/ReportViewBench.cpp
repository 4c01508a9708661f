// A report view of 50,000 rows and ten columns, shown (offscreen unless a
// display is set): filling, sorting by a text and by a numeric column, an
// in-place update of 1% of the cells, the export, and the memory of the list.

#include "GadraPrompt.h"
#include "ReportView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int rowCount = 50000;
constexpr int columnCount = 10;

class SaveTo : public Gadra::IPromptService {
public:
    QString path;
    int MessageBox(Gadra::CWnd*, const QString&, const QString&, unsigned) override { return 1; }
    int MessageBoxWithCheck(Gadra::CWnd*, const QString&, const QString&, unsigned, const QString&, bool&) override
    {
        return 1;
    }
    bool GetSaveFileName(Gadra::CWnd*, const Gadra::TSaveFileRequest&, QString& chosen) override
    {
        chosen = path;
        return true;
    }
};

// Bytes the program holds from the allocator (freed memory that the
// allocator keeps does not count, unlike the resident size).
double AllocatedBytes()
{
    return static_cast<double>(mallinfo2().uordblks);
}

// Column 0 a name, 1 a number, the rest short texts.
QString CellText(int row, int column, quint32 salt)
{
    switch (column) {
    case 0:
        return QStringLiteral("Task %1").arg((row * 7919u + salt) % 100000u);
    case 1:
        return QString::number((row * 104729u + salt) % 1000000u);
    default:
        return QStringLiteral("value %1-%2").arg(column).arg((row + salt) % 977);
    }
}

struct List {
    QWidget parent;
    CReportView view;

    List()
    {
        parent.resize(1200, 800);
        view.CreateListWindow(&parent, QRect(0, 0, 1200, 800), Gadra::LVS_REPORT | Gadra::LVS_SHOWSELALWAYS);
        view.SetExtendedStyle(Gadra::LVS_EX_FULLROWSELECT | Gadra::LVS_EX_HEADERDRAGDROP | Gadra::LVS_EX_SUBITEMIMAGES);
        for (int c = 0; c < columnCount; ++c)
            view.AddColumn(c, QStringLiteral("Column %1").arg(c), CA_Left, 0.1);
        view.GetListView()->show();
        parent.show();
        QCoreApplication::processEvents();
    }

    void Fill(const QList<QStringList>& texts)
    {
        for (int row = 0; row < rowCount; ++row) {
            const int r = view.InsertItem(view.GetItemCount(), {}, -1, row);
            for (int c = 0; c < columnCount; ++c)
                view.SetCellText(r, c, texts[row][c]);
        }
    }
};

// The cell texts of a fill, made outside the timed part.
const QList<QStringList>& Texts()
{
    static const QList<QStringList> texts = [] {
        QList<QStringList> rows;
        rows.reserve(rowCount);
        for (int row = 0; row < rowCount; ++row) {
            QStringList cells;
            for (int c = 0; c < columnCount; ++c)
                cells.append(CellText(row, c, 0));
            rows.append(cells);
        }
        return rows;
    }();
    return texts;
}

void Settle()
{
    // Let the view do the work it queued (layout, repaint) inside the timing.
    QCoreApplication::processEvents();
}

void BM_Fill(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<List>();
        state.ResumeTiming();
        list->Fill(Texts());
        Settle();
        state.PauseTiming();
        list.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rowCount;
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sort(benchmark::State& state)
{
    const int column = static_cast<int>(state.range(0));
    List list;
    list.Fill(Texts());
    Settle();
    bool descending = false;
    for (auto _ : state) {
        list.view.Sort(column, descending, true);
        Settle();
        descending = !descending;
    }
}
BENCHMARK(BM_Sort)->Arg(0)->ArgName("textColumn")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Sort)->Arg(1)->ArgName("numericColumn")->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UpdateOnePercentOfCells(benchmark::State& state)
{
    List list;
    list.Fill(Texts());
    list.view.Sort(0, false, true);
    Settle();
    QRandomGenerator random(42);
    const int cells = rowCount * columnCount / 100;
    quint32 salt = 1;
    for (auto _ : state) {
        state.PauseTiming();
        struct Change {
            int row, column;
            QString text;
        };
        QList<Change> changes;
        for (int i = 0; i < cells; ++i) {
            const int row = static_cast<int>(random.bounded(rowCount));
            const int column = static_cast<int>(random.bounded(columnCount));
            changes.append({row, column, CellText(row, column, salt)});
        }
        state.ResumeTiming();
        for (const Change& c : changes)
            list.view.SetCellText(c.row, c.column, c.text);
        Settle();
        ++salt;
    }
    state.counters["cells"] = cells;
}
BENCHMARK(BM_UpdateOnePercentOfCells)->Unit(benchmark::kMillisecond)->Iterations(5);

// Selecting rows one at a time, as a view restores a selection after a rebuild.
void BM_SelectRowsOneByOne(benchmark::State& state)
{
    List list;
    list.Fill(Texts());
    Settle();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        list.view.DeselectAll();
        for (int row = rowCount - 1; row >= 0; row -= rowCount / count)
            list.view.SetItemState(row, Gadra::LVIS_SELECTED, Gadra::LVIS_SELECTED);
        Settle();
    }
    state.counters["selected"] = list.view.GetSelectedCount();
}
BENCHMARK(BM_SelectRowsOneByOne)->Arg(100)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Deleting 10,000 rows spread over the list (every fifth, some selected),
// as a refresh drops tasks or the user removes them: one at a time from the
// last (range 0) or all at once (range 1).
void BM_DeleteRows(benchmark::State& state)
{
    const bool atOnce = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto list = std::make_unique<List>();
        list->Fill(Texts());
        for (int row = 0; row < rowCount; row += 50)
            list->view.SetItemState(row, Gadra::LVIS_SELECTED, Gadra::LVIS_SELECTED);
        KObj::CArray<int> rows;
        for (int row = 0; row < rowCount; row += 5)
            rows.append(row);
        Settle();
        state.ResumeTiming();
        if (atOnce) {
            list->view.DeleteItems(rows);
        } else {
            for (qsizetype i = rows.size() - 1; i >= 0; --i)
                list->view.DeleteItem(rows.at(i));
        }
        Settle();
        state.PauseTiming();
        if (list->view.GetItemCount() != rowCount - int(rows.size()))
            state.SkipWithError("rows left over");
        list.reset();
        state.ResumeTiming();
    }
    state.counters["deleted"] = rowCount / 5;
}
BENCHMARK(BM_DeleteRows)->Arg(0)->Arg(1)->ArgName("atOnce")->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Export(benchmark::State& state)
{
    List list;
    list.Fill(Texts());
    QTemporaryDir dir;
    SaveTo script;
    script.path = dir.filePath("export.txt");
    Gadra::IPromptService* previous = Gadra::SetPromptService(&script);
    for (auto _ : state)
        list.view.ExportToTextFile(-1, {}, {});
    Gadra::SetPromptService(previous);
    state.counters["bytes"] = static_cast<double>(QFile(script.path).size());
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Memory(benchmark::State& state)
{
    for (auto _ : state) {
        const double before = AllocatedBytes();
        List list;
        // Texts of their own, not shared with the prepared ones.
        for (int row = 0; row < rowCount; ++row) {
            const int r = list.view.InsertItem(list.view.GetItemCount(), {}, -1, row);
            for (int c = 0; c < columnCount; ++c)
                list.view.SetCellText(r, c, CellText(row, c, 0));
        }
        Settle();
        const double after = AllocatedBytes();
        state.counters["listMiB"] = (after - before) / (1024.0 * 1024.0);
        state.counters["bytesPerCell"] = (after - before) / (rowCount * columnCount);
    }
}
BENCHMARK(BM_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Typing into the filter box over 50,000 rows: each step is one keystroke
// (narrowing, widening again with backspace, clearing), the filter applied
// and the view settled.
void BM_FilterKeystroke(benchmark::State& state)
{
    List list;
    list.Fill(Texts());
    Settle();
    const QStringList keystrokes = {QStringLiteral("t"),          QStringLiteral("ta"),
                                    QStringLiteral("tas"),        QStringLiteral("task 1"),
                                    QStringLiteral("task 12"),    QStringLiteral("task 123"),
                                    QStringLiteral("task 12"),    QStringLiteral("value 4-"),
                                    QStringLiteral("value 4-97"), QString()};
    qsizetype step = 0;
    double slowest = 0;
    // The slowest time of each keystroke, to show which ones cost.
    std::vector<double> slowestOfStep(static_cast<size_t>(keystrokes.size()), 0);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        list.view.SetFilter(keystrokes[step % keystrokes.size()]);
        Settle();
        const double ms = timer.nsecsElapsed() / 1e6;
        slowest = std::max(slowest, ms);
        double& ofStep = slowestOfStep[static_cast<size_t>(step % keystrokes.size())];
        ofStep = std::max(ofStep, ms);
        ++step;
    }
    state.counters["rows"] = rowCount;
    state.counters["slowestMs"] = slowest;
    for (qsizetype i = 0; i < keystrokes.size(); ++i)
        state.counters[QStringLiteral("%1 '%2'").arg(i, 2, 10, QLatin1Char('0')).arg(keystrokes[i]).toStdString()] =
            slowestOfStep[static_cast<size_t>(i)];
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
