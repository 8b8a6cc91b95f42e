// The headless host's modal dialogs: the body runs against the test's script of user actions.
#include <deque>
#include <mutex>
#include <utility>

#include "platform/host/headless/headless.h"
#include "platform/host/headless/headless_internal.h"
#include "platform/modal.h"
#include "platform/text.h"

namespace plat::headless {
namespace {

std::mutex s_mutex;
// Shared by successive dialogs: actions left over when one closes go to the next.
std::deque<ModalAction> s_script;
std::vector<ModalRecord> s_records;

// Plays the script: each frame offers one action to the widgets whose label it names.
class ScriptedUi : public ModalUi {
 public:
  // Starts a frame with fresh texts and list depth. The closed state, the result and the
  // pointed-at widget carry over from frame to frame.
  void BeginFrame(const ModalAction* action) {
    action_ = action;
    shown_.clear();
    listDepth_ = 0;
    if (action && action->kind == ModalAction::Terminate) SignalTermination();
  }
  const std::vector<std::string>& shown() const { return shown_; }
  bool closed() const { return closed_; }
  int result() const { return result_; }

  void Text(const char* cp932) override { shown_.push_back(cp932); }
  bool Button(const char* label) override { return Is(ModalAction::Press, label); }
  int ButtonRow(const std::vector<const char*>& labels, bool) override {
    int pressed = -1;
    for (size_t i = 0; i < labels.size(); ++i)
      if (Is(ModalAction::Press, labels[i]) && pressed < 0) pressed = static_cast<int>(i);
    return pressed;
  }
  bool RadioButton(const char* label, int* value, int choice) override {
    if (!Is(ModalAction::Pick, label)) return false;
    *value = choice;
    return true;
  }
  bool CheckBox(const char* label, bool* value) override {
    if (Is(ModalAction::Check, label)) *value = true;
    else if (Is(ModalAction::Uncheck, label)) *value = false;
    else return false;
    return true;
  }
  bool InputText(const char* label, std::string* text, size_t maxBytes, int, unsigned flags) override {
    if (!Is(ModalAction::Type, label)) return false;
    // The typed text is cut to maxBytes before the comparison, so typing what the box already
    // holds reports no change.
    std::string typed(TruncateCp932(action_->text, maxBytes, flags & kInputCrLfBreaks ? 2 : 1));
    bool changed = typed != *text;
    *text = typed;
    return changed;
  }
  void FocusNext() override {}
  void PointAtLast() override {
    // The first call with something shown wins. It takes the last recorded text, so it must
    // directly follow the widget it means.
    if (pointedAt_.empty() && !shown_.empty()) pointedAt_ = shown_.back();
  }
  const std::string& pointedAt() const { return pointedAt_; }
  bool listOpen() const { return listDepth_ != 0; }
  void BeginList(const char*, int, int) override { ++listDepth_; }
  bool Row(const char* label, bool, bool* activated) override {
    if (activated) *activated = false;
    // Pick selects the row with activated left false; Activate selects it and sets activated as
    // well.
    if (Is(ModalAction::Pick, label)) return true;
    if (!Is(ModalAction::Activate, label)) return false;
    if (activated) *activated = true;
    return true;
  }
  void EndList() override { --listDepth_; }
  bool Combo(const char* label, int* index, const std::vector<std::string>& items) override {
    // Is runs first, so the label is recorded even when the index is out of range and the choice
    // is ignored.
    if (!Is(ModalAction::Choose, label) || action_->index < 0 ||
        action_->index >= static_cast<int>(items.size()))
      return false;
    bool changed = *index != action_->index;
    *index = action_->index;
    return changed;
  }
  void SameLine() override {}
  void Separator() override {}
  bool TerminationRequested() override { return internal::TerminationSignalled(); }
  bool CancelRequested() override { return action_ && action_->kind == ModalAction::Cancel; }
  bool AcceptRequested() override { return action_ && action_->kind == ModalAction::Accept; }
  void Close(int result) override {
    // The first result stands; later calls in the same frame change nothing.
    if (closed_) return;
    closed_ = true;
    result_ = result;
  }

 private:
  // Records the label whether or not it matches, which is how shown_ comes to list the widgets
  // drawn. Labels must match exactly, and two widgets with the same label both react to an action.
  bool Is(ModalAction::Kind kind, const char* label) {
    shown_.push_back(label);
    return action_ && action_->kind == kind && action_->label == label;
  }
  // Points at a local of RunScripted's loop, so it is valid for the current frame only.
  const ModalAction* action_ = nullptr;
  std::vector<std::string> shown_;
  std::string pointedAt_;
  bool closed_ = false;
  int result_ = 0;
  int listDepth_ = 0;
};

// Runs the body once per queued action until it closes. When the script runs out there is one more
// frame without an action, and if that does not close the dialog either, it ends as abandoned with
// abandonResult. An empty script thus still draws one frame.
int RunScripted(const ModalDialogDesc& desc, const std::function<void(ModalUi&)>& body) {
  ScriptedUi ui;
  ModalRecord record;
  record.titleCp932 = desc.titleCp932;
  for (;;) {
    ModalAction action{ModalAction::Wait, "", ""};
    bool have;
    {
      // The lock covers just the taking of the action. The body runs without it, so it may open a
      // nested dialog, which takes its actions from the same queue.
      std::lock_guard lock(s_mutex);
      have = !s_script.empty();
      if (have) {
        action = s_script.front();
        s_script.pop_front();
      }
    }
    ui.BeginFrame(have ? &action : nullptr);
    body(ui);
    record.shown = ui.shown();
    record.pointedAtCp932 = ui.pointedAt();
    if (ui.listOpen()) record.listLeftOpen = true;
    // Tested before the empty script, so a body that closes itself on the last frame is not marked
    // abandoned.
    if (ui.closed()) {
      record.result = ui.result();
      break;
    }
    if (!have) {
      record.abandoned = true;
      record.result = desc.abandonResult;
      break;
    }
  }
  std::lock_guard lock(s_mutex);
  // Added at the end, so a nested dialog's record comes before that of the dialog that opened it.
  s_records.push_back(record);
  return record.result;
}

}  // namespace

void ScriptModal(std::vector<ModalAction> actions) {
  std::lock_guard lock(s_mutex);
  for (auto& a : actions) s_script.push_back(std::move(a));
}

std::vector<ModalRecord> TakeModals() {
  std::lock_guard lock(s_mutex);
  return std::exchange(s_records, {});
}

namespace internal {

int RunModal(const ModalDialogDesc& desc, const std::function<void(ModalUi&)>& body) {
  return RunScripted(desc, body);
}

void ResetModals() {
  std::lock_guard lock(s_mutex);
  s_script.clear();
  s_records.clear();
}
}  // namespace internal
}  // namespace plat::headless
