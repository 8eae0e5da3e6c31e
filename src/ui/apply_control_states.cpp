// The window's side of the enabling rule: it shows what the rule says and nothing else.
#include <QAction>
#include <QWidget>

#include "automation/automation_context.h"
#include "engine/context.h"
#include "settings/control_states.h"
#include "settings/settings_state.h"
#include "ui/main_sync_form.h"

namespace halvoren::ui {

namespace {

settings::ControlStates StatesOf(const engine::SyncContext& context, const settings::SettingsState& settings,
                                 bool locked, const automation::AutomationContext* automation) {
  const bool scheduleArmed = automation != nullptr && !automation->Schedule.RunSyncEveryMinEnabled;
  return settings::EnablingOf(settings::EnablingInputsOf(context, settings, locked, scheduleArmed));
}

}  // namespace

bool TMainSyncForm::ControlEnabled(settings::ControlId control) const {
  return StatesOf(context_, settings_, locked_, automation_)[control];
}

void TMainSyncForm::ApplyControlStates() {
  const settings::ControlStates states = StatesOf(context_, settings_, locked_, automation_);
  for (std::size_t index = 0; index < settings::kControlCount; ++index) {
    const auto control = static_cast<settings::ControlId>(index);
    const char* name = settings::ControlName(control);
    if (settings::IsMenuCommand(control)) {
      MenuItem(name)->setEnabled(states[control]);
    } else {
      Control<QWidget>(name)->setEnabled(states[control]);
    }
  }
}

}  // namespace halvoren::ui
