// Puts the strap status button, the recording controls and the strap inspector into the main
// window's slots, each over the window's view model.
#pragma once

#include "app/root_view.h"

namespace rythmora {

void hostStrapViews(RootView::HostedViews &hosted);

} // namespace rythmora
