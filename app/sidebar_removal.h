// Removal of records from the sidebar: a request first, carried out only once it is confirmed.
// The view model holds the request and the Trash error; these functions build and carry them out
// with its list operations.
#pragma once

#include "workspace/heart_rate_view_model.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace rythmora {

// Moves one local file to the Trash; false when the Trash refused it.
using TrashFileFunction = std::function<bool(const QString &path)>;
bool moveFileToTrash(const QString &path);

// The records given (none: the selection), in display order, as a pending request of the view
// model; without any listed record an earlier request stays.
void requestSidebarRemoval(HeartRateViewModel &viewModel, bool moveToTrash,
                           const std::optional<QSet<QUuid>> &recordIDs);

// Carries out the pending request (nothing without one). Files the Trash refuses keep their
// records; their names reach the view model's Trash error on a later turn.
void confirmSidebarRemoval(HeartRateViewModel &viewModel, const TrashFileFunction &trash = moveFileToTrash);

} // namespace rythmora
