#include "studio/undo.h"

namespace gs::studio {

namespace {
constexpr std::size_t kUnreachable = static_cast<std::size_t>(-1);
}

void UndoStack::Push(std::unique_ptr<Command> command) {
  command->Do();
  // The redoable commands go; so does the saved state if it was among them.
  commands_.resize(index_);
  if (clean_ != kUnreachable && clean_ > index_) clean_ = kUnreachable;
  // A merge into the command that led to the saved state would change that
  // state without moving the stack, which would then still look clean.
  if (index_ > 0 && clean_ != index_ && commands_[index_ - 1]->MergeWith(*command)) {
    Changed();
    return;
  }
  commands_.push_back(std::move(command));
  ++index_;
  Changed();
}

std::string UndoStack::UndoText() const { return CanUndo() ? commands_[index_ - 1]->Text() : std::string(); }

std::string UndoStack::RedoText() const { return CanRedo() ? commands_[index_]->Text() : std::string(); }

void UndoStack::Undo() {
  if (!CanUndo()) return;
  commands_[index_ - 1]->Undo();
  --index_;
  Changed();
}

void UndoStack::Redo() {
  if (!CanRedo()) return;
  commands_[index_]->Do();
  ++index_;
  Changed();
}

void UndoStack::SetClean() {
  clean_ = index_;
  Changed();
}

void UndoStack::Clear() {
  commands_.clear();
  index_ = 0;
  clean_ = 0;
  Changed();
}

}  // namespace gs::studio
