#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace bank_draft {

// How far a piece of work is: `done` of `total` units.
using WorkProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Runs `work` on a worker thread while a modal progress window over `parent`
// (none at start) tells how far it is, and returns once it ended, throwing
// what it threw. The window stays responsive meanwhile; the work has no
// Cancel: a move, a restore and a backup are each whole or not at all, and
// they end on their own. `work` may call its WorkProgress from the worker.
void run_register_work(QWidget* parent, const QString& title, const QString& text,
                       const std::function<void(const WorkProgress&)>& work);

}  // namespace bank_draft
