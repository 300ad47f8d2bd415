#pragma once
// Undo and redo of the document's edits. Every edit is a command object
// that can do and undo itself; the stack runs it when it is pushed and
// keeps it for undo. A window offers Undo and Redo from CanUndo/CanRedo and
// the texts of the next commands; the stack knows no widget.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gs::studio {

class Command {
 public:
  virtual ~Command() = default;
  virtual void Do() = 0;
  virtual void Undo() = 0;
  // What the command does, for "Undo TEXT" in a menu.
  virtual std::string Text() const = 0;
  // Takes in `next`, pushed right after this command, so that one undo
  // takes back both (typing into one text field is one edit). Returns
  // false when the two stay separate edits.
  virtual bool MergeWith(const Command& /*next*/) { return false; }
};

class UndoStack {
 public:
  // Runs the command and keeps it on the stack; redoable commands above
  // the current position are dropped. A command that throws from Do() is
  // not kept, and the stack stays as it was.
  void Push(std::unique_ptr<Command> command);

  bool CanUndo() const { return index_ > 0; }
  bool CanRedo() const { return index_ < commands_.size(); }
  // The text of the command Undo/Redo would run; "" when there is none.
  std::string UndoText() const;
  std::string RedoText() const;
  void Undo();
  void Redo();

  // The state of the last save: the document is clean when the stack
  // stands where it stood then, also after undoing and redoing back to it.
  void SetClean();
  bool IsClean() const { return clean_ == index_; }
  // Forgets every command (a document opened or made new).
  void Clear();

  std::size_t Count() const { return commands_.size(); }
  std::size_t Index() const { return index_; }

  // Called after every change of position or of the clean state.
  std::function<void()> changed;

 private:
  void Changed() const {
    if (changed) changed();
  }

  std::vector<std::unique_ptr<Command>> commands_;
  std::size_t index_ = 0;
  // Where the stack stood at the last save; npos when that state was
  // dropped by a new edit after an undo, so it cannot be reached again.
  std::size_t clean_ = 0;
};

}  // namespace gs::studio
