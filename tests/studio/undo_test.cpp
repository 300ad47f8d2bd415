/*
 * Drives UndoStack with small commands that add to a local integer, so the effect of each Push,
 * Undo and Redo can be read from that number. Each command keeps a reference to the integer, which
 * is why every test declares it before the stack that owns the commands.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "studio/undo.h"

namespace gs::studio {
namespace {

// Adds `step` to a number; merges with the next addition when `merging`.
class AddTo : public Command {
 public:
  AddTo(int& value, int step, bool merging = false, bool fails = false)
      : value_(value), step_(step), merging_(merging), fails_(fails) {}
  void Do() override {
    // Throws before the value is touched, so a failed command has nothing to take back.
    if (fails_) throw std::runtime_error("cannot");
    value_ += step_;
  }
  void Undo() override { value_ -= step_; }
  std::string Text() const override { return "Add " + std::to_string(step_); }
  // Changes only the step, never the value: the addition of `next` must come from its own Do.
  // Steps 1 and 2 become one command of step 3, whose single Undo takes off 3. Both commands must
  // allow merging, and a command of another type gives a null cast and is refused.
  bool MergeWith(const Command& next) override {
    const auto* add = dynamic_cast<const AddTo*>(&next);
    if (!merging_ || add == nullptr || !add->merging_) return false;
    step_ += add->step_;
    return true;
  }

 private:
  int& value_;
  int step_;
  bool merging_, fails_;
};

TEST(UndoStack, UndoAndRedoWalkTheCommandsBackAndForth) {
  int v = 0;
  UndoStack stack;
  int changes = 0;
  stack.changed = [&] { ++changes; };
  stack.Push(std::make_unique<AddTo>(v, 1));
  stack.Push(std::make_unique<AddTo>(v, 10));
  EXPECT_EQ(v, 11);
  EXPECT_EQ(stack.UndoText(), "Add 10");
  stack.Undo();
  EXPECT_EQ(v, 1);
  EXPECT_EQ(stack.RedoText(), "Add 10");
  stack.Undo();
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(stack.CanUndo());
  stack.Undo();  // nothing left: no change
  EXPECT_EQ(v, 0);
  stack.Redo();
  stack.Redo();
  EXPECT_EQ(v, 11);
  EXPECT_FALSE(stack.CanRedo());
  // Two pushes, two undos that did something and two redos; the undo on the exhausted stack is not
  // reported.
  EXPECT_EQ(changes, 6);
}

TEST(UndoStack, ANewCommandDropsWhatCouldBeRedone) {
  int v = 0;
  UndoStack stack;
  stack.Push(std::make_unique<AddTo>(v, 1));
  stack.Push(std::make_unique<AddTo>(v, 10));
  stack.Undo();
  stack.Push(std::make_unique<AddTo>(v, 100));
  // The undone 10 is already off the number, so this is 1 + 100.
  EXPECT_EQ(v, 101);
  EXPECT_FALSE(stack.CanRedo());
  EXPECT_EQ(stack.Count(), 2u);
}

TEST(UndoStack, CleanFollowsTheSavedPosition) {
  int v = 0;
  UndoStack stack;
  EXPECT_TRUE(stack.IsClean());
  stack.Push(std::make_unique<AddTo>(v, 1));
  EXPECT_FALSE(stack.IsClean());
  stack.SetClean();
  EXPECT_TRUE(stack.IsClean());
  stack.Push(std::make_unique<AddTo>(v, 2));
  EXPECT_FALSE(stack.IsClean());
  stack.Undo();
  EXPECT_TRUE(stack.IsClean());
  stack.Undo();
  EXPECT_FALSE(stack.IsClean());
  // The saved state is above: a new edit makes it unreachable for good.
  stack.Push(std::make_unique<AddTo>(v, 1));
  EXPECT_EQ(v, 1);
  // The depth and the number are the same as when saved, yet the command that led there is another
  // one.
  EXPECT_FALSE(stack.IsClean());
  stack.Undo();
  EXPECT_FALSE(stack.IsClean());
}

TEST(UndoStack, MergedCommandsUndoAsOne) {
  int v = 0;
  UndoStack stack;
  stack.Push(std::make_unique<AddTo>(v, 1, true));
  stack.Push(std::make_unique<AddTo>(v, 2, true));
  stack.Push(std::make_unique<AddTo>(v, 3, true));
  EXPECT_EQ(v, 6);
  EXPECT_EQ(stack.Count(), 1u);
  stack.Undo();
  EXPECT_EQ(v, 0);
}

TEST(UndoStack, NoMergeIntoTheSavedState) {
  int v = 0;
  UndoStack stack;
  stack.Push(std::make_unique<AddTo>(v, 1, true));
  stack.SetClean();
  // Both commands would agree to merge. If the stack let them, one Undo would go from 3 straight
  // to 0 and the saved state at 1 could not be reached.
  stack.Push(std::make_unique<AddTo>(v, 2, true));
  EXPECT_FALSE(stack.IsClean());
  stack.Undo();
  EXPECT_EQ(v, 1);
  EXPECT_TRUE(stack.IsClean());
}

TEST(UndoStack, ACommandThatFailsIsNotKept) {
  int v = 0;
  UndoStack stack;
  stack.Push(std::make_unique<AddTo>(v, 1));
  stack.Undo();
  EXPECT_THROW(stack.Push(std::make_unique<AddTo>(v, 5, false, true)), std::runtime_error);
  EXPECT_EQ(v, 0);
  // Count includes commands that are undone and wait for a redo.
  EXPECT_EQ(stack.Count(), 1u);
  EXPECT_TRUE(stack.CanRedo());  // the undone command is still there
}

}  // namespace
}  // namespace gs::studio
