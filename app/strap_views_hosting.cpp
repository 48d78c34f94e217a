/*
 * Fills the three hosted-view factories, so that each widget is built over the window's view model
 * when the window asks for it.
 */
#include "app/strap_views_hosting.h"

#include "app/recording_controls.h"
#include "app/status_toolbar_button.h"
#include "app/strap_inspector.h"

namespace rythmora {

void hostStrapViews(RootView::HostedViews &hosted) {
    hosted.statusToolbarItem = [](RootView &window, QWidget *parent) -> QWidget * {
        return new StatusToolbarButton(
            window.viewModel(), [&window] { window.toggleInspector(); }, parent);
    };
    hosted.recordingToolbarItem = [](RootView &window, QWidget *parent) -> QWidget * {
        return new RecordingToolbarAction(window.viewModel(), parent);
    };
    hosted.inspector = [](RootView &window, QWidget *parent) -> QWidget * {
        return new StrapInspectorView(window.viewModel(), parent);
    };
}

} // namespace rythmora
