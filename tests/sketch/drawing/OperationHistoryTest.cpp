/*
 * Drives the operation history with scripted operations that write every call into a shared log,
 * then compares that log, the undo/redo reports and the history size with what is expected. A
 * fixture sets up the boards, listens as the host and runs the steps on the render thread. A plus
 * sign in the log means the operation counted as added at that moment, which is how order mistakes
 * between adding and running show up. The group tests use the same operations as members, where
 * the missing plus sign shows that a group runs its members without adding them one by one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../brush2/TwoBoards.h"
#include "Host.h"
#include "brush2/BrushContext.h"
#include "brush2/Scene.h"
#include "brush2/operation/OperationHistory.h"

using namespace Brush2;

namespace {

using Log = std::vector<std::string>;

// Logs every call made on it; exec and reExec also note whether the operation counted as added.
class Scripted : public Operation {
public:
    Scripted(std::string name, bool undoable, Log* log)
        : m_name(std::move(name)), m_undoable(undoable), m_log(log)
    {
    }
    void exec() override { m_log->push_back(m_name + ".exec" + (isAdd() ? "+" : "")); }
    void reExec() override { m_log->push_back(m_name + ".re" + (isAdd() ? "+" : "")); }
    void unExec() override { m_log->push_back(m_name + ".un"); }
    void onAdd() override
    {
        // The base goes first because exec reads isAdd afterwards; without this call the log would
        // never show a plus sign.
        Operation::onAdd();
        m_log->push_back(m_name + ".add");
    }
    void onRemove() override
    {
        Operation::onRemove();
        m_log->push_back(m_name + ".remove");
    }
    bool undoable() override { return m_undoable; }

private:
    std::string m_name;
    bool m_undoable;
    // Borrowed from the fixture, which must still exist whenever a call is made on the operation.
    Log* m_log;
};

struct Fixture {
    Fixture()
    {
        boards.a->setBrushEventCallback(&host);
        // The context is looked up on the render thread and kept, as the steps in run use it
        // there.
        test::onRender([&] { context = boards.a->getPage(1)->getLocalContext(); });
    }
    // The host is declared after the boards and so is destroyed before them; the view has to let
    // go of it here first.
    ~Fixture() { boards.a->setBrushEventCallback(nullptr); }
    std::shared_ptr<Operation> op(const std::string& name, bool undoable = true)
    {
        return std::make_shared<Scripted>(name, undoable, &log);
    }
    void run(const std::function<void(OperationHistory&)>& fn)
    {
        test::onRender([&] { fn(*context->getOperationHistory()); });
    }
    test::Boards boards{false};
    test::HostEvents host;
    BrushContext* context = nullptr;
    // Destroyed before the boards, whose history may still hold operations pointing at it, so the
    // destructor of Scripted must not log.
    Log log;
};

}  // namespace

// The calls an operation sees, and what the host is told, for short scripts of history steps.
TEST(OperationHistory, CallOrderAndReports)
{
    struct Case {
        const char* name;
        std::function<void(Fixture&, OperationHistory&)> script;
        Log calls;
        std::vector<std::pair<bool, bool>> reports;
        // What getHistoryCnt gives after the script: the steps that can be undone, without those
        // waiting for redo.
        int count;
    };
    const std::vector<Case> cases = {
        {"record, undo, redo",
         [](Fixture& f, OperationHistory& h) {
             h.addOperation(f.context, f.op("a"));
             h.undo(f.context);
             h.redo(f.context);
         },
         {"a.add", "a.exec+", "a.remove", "a.un", "a.add", "a.re+"},
         {{true, false}, {false, true}, {true, false}},
         1},
        {"a second record tells nothing; undo on empty tells nothing",
         [](Fixture& f, OperationHistory& h) {
             // Both calls meet an empty history and leave no trace in the log or the reports. The
             // first record then reports {true, false}; the second leaves that state as it is, so
             // no second report follows.
             h.undo(f.context);
             h.redo(f.context);
             h.addOperation(f.context, f.op("a"));
             h.addOperation(f.context, f.op("b"));
         },
         {"a.add", "a.exec+", "b.add", "b.exec+"},
         {{true, false}},
         2},
        {"a new record drops the redo entries; a plain step runs and leaves them",
         [](Fixture& f, OperationHistory& h) {
             h.addOperation(f.context, f.op("a"));
             h.undo(f.context);
             // A step that is not undoable is run but never added, hence p.exec without a plus
             // sign, and the entry for a stays ready for the redo below.
             h.addOperation(f.context, f.op("p", false));
             h.redo(f.context);
             h.undo(f.context);
             h.addOperation(f.context, f.op("b"));
             // Recording b has dropped a from the redo side, so this redo makes no call and no
             // report.
             h.redo(f.context);
         },
         {"a.add", "a.exec+", "a.remove", "a.un", "p.exec", "a.add", "a.re+", "a.remove", "a.un", "b.add",
          "b.exec+"},
         {{true, false}, {false, true}, {true, false}, {false, true}, {true, false}},
         1},
        {"revert leaves no redo entry and removes only the latest of a twice-recorded step",
         [](Fixture& f, OperationHistory& h) {
             // The same object is recorded twice, so the history holds a, b, a. The revert takes
             // the last one, leaving a, b for the two undos.
             auto a = f.op("a");
             h.addOperation(f.context, a);
             h.addOperation(f.context, f.op("b"));
             h.addOperation(f.context, a);
             EXPECT_TRUE(h.revertOperation(f.context, a));
             EXPECT_FALSE(h.redoable());
             // The result is false because x was never recorded, yet x.remove and x.un are logged.
             // A null operation also gives false, with no call.
             EXPECT_FALSE(h.revertOperation(f.context, f.op("x")));  // still reversed
             EXPECT_FALSE(h.revertOperation(f.context, nullptr));
             // Gives {true, true}, since the first a can still be undone; the revert before it
             // gave no report, as its state was still {true, false}.
             h.undo(f.context);  // b
             h.undo(f.context);  // the first a
         },
         {"a.add", "a.exec+", "b.add", "b.exec+", "a.add", "a.exec+", "a.remove", "a.un", "x.remove", "x.un",
          "b.remove", "b.un", "a.remove", "a.un"},
         {{true, false}, {true, true}, {false, true}},
         0},
        {"a revert that takes the only step tells the host there is nothing to undo",
         [](Fixture& f, OperationHistory& h) {
             auto a = f.op("a");
             h.addOperation(f.context, a);
             // An undo here would report {false, true}; a revert keeps nothing to redo, so both
             // flags go false.
             EXPECT_TRUE(h.revertOperation(f.context, a));
         },
         {"a.add", "a.exec+", "a.remove", "a.un"},
         {{true, false}, {false, false}},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // A value no history size can have, so a script that never ran cannot pass as an empty
        // history.
        int count = -1;
        f.run([&](OperationHistory& h) {
            c.script(f, h);
            count = h.getHistoryCnt();
        });
        EXPECT_EQ(f.log, c.calls);
        EXPECT_EQ(f.host.undoRedo, c.reports);
        EXPECT_EQ(count, c.count);
    }
}

TEST(OperationHistory, UndoSwitchedOffRunsWithoutRecording)
{
    Fixture f;
    // With the switch off the operation still gets its add and its run, but neither history nor
    // host learns of it.
    f.boards.a->getGlobalProperty()->enableUndo = false;
    f.run([&](OperationHistory& h) {
        h.addOperation(f.context, f.op("a"));
        EXPECT_FALSE(h.undoable());
        EXPECT_EQ(h.getHistoryCnt(), 0);
    });
    EXPECT_EQ(f.log, (Log{"a.add", "a.exec+"}));
    EXPECT_TRUE(f.host.undoRedo.empty());
}

// Members all run at first; undo reverses only the undoable ones, last first; redo repeats them
// in order; a member appended to a recorded group runs at once and is undone with the rest.
TEST(OperationGroup, UndoesUndoableMembersInReverse)
{
    Fixture f;
    f.run([&](OperationHistory& h) {
        // The null member is dropped and takes no place: after c is appended the members are a, p,
        // c, so c has index 2 and index 3 gives null.
        auto group = std::make_shared<OperationGroup>(
            f.context, std::vector<std::shared_ptr<Operation>>{f.op("a"), nullptr, f.op("p", false)});
        h.addOperation(f.context, group);
        group->appendOperation(f.op("c"));
        EXPECT_EQ(group->size(), 3u);
        EXPECT_EQ(group->getOperation(3), nullptr);
        // Skips p, which is not undoable, so the log has c.un then a.un; the redo leaves p out as
        // well.
        h.undo(f.context);
        h.redo(f.context);
        auto c = group->getOperation(2);
        group->revertOperation(c);
        group->revertOperation(c);  // no longer a member: nothing
        EXPECT_EQ(group->size(), 2u);
    });
    EXPECT_EQ(f.log, (Log{"a.exec", "p.exec", "c.exec", "c.un", "a.un", "a.re", "c.re", "c.un"}));
}

// A group undone while its gesture still runs takes no further member (neither run nor kept),
// so its redo repeats only what it held; a group not yet pushed, or redone, takes them as before.
TEST(OperationGroup, UndoneGroupTakesNoFurtherMember)
{
    Fixture f;
    f.run([&](OperationHistory& h) {
        auto group = std::make_shared<OperationGroup>(f.context, f.op("a"));
        // Appending runs b at once, and the push then runs all members from the start, which is
        // why b.exec stands in the log both before and after a.exec.
        group->appendOperation(f.op("b"));  // before the push: runs
        h.addOperation(f.context, group);
        h.undo(f.context);
        // The group is undone at this point, so late is neither run nor kept and the size stays 2.
        group->appendOperation(f.op("late"));
        EXPECT_EQ(group->size(), 2u);
        h.redo(f.context);
        group->appendOperation(f.op("c"));
        EXPECT_EQ(group->size(), 3u);
    });
    EXPECT_EQ(f.log, (Log{"b.exec", "a.exec", "b.exec", "b.un", "a.un", "a.re", "b.re", "c.exec"}));
}
