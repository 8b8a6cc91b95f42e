/*
 * Hands each modal dialog to the current host and returns that host's result.
 */
#include "platform/modal.h"

#include "platform/host/host_api.h"

namespace plat {

int RunModalDialog(const ModalDialogDesc& desc, const std::function<void(ModalUi&)>& body) {
  return host::Current().dialogs.runModal(desc, body);
}

}  // namespace plat
