/*
 * Holds posted work under a mutex and hands it out by due time on a clock that moves only in Pump.
 * Due items are taken out under the lock but run after it is released, so handlers can post more
 * work without deadlocking.
 */
#include "platform/sdk/SdkDispatcher.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace engine {

SdkDispatcher& SdkDispatcher::Instance() {
    static SdkDispatcher dispatcher;
    return dispatcher;
}

void SdkDispatcher::Post(std::function<void()> work) { PostAfter(0, std::move(work)); }

void SdkDispatcher::PostAfter(double seconds, std::function<void()> work) {
    if (!work) return;
    // Written as a negated test because every comparison with NaN is false.
    if (!(seconds > 0)) seconds = 0;  // also NaN
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.push_back({m_clock + seconds, m_nextSequence++, std::move(work)});
}

void SdkDispatcher::Pump(double realDelta) {
    std::vector<Item> due;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (realDelta > 0) m_clock += realDelta;
        // 1 µs of slack: float frame times sum to a hair under whole seconds.
        const double now = m_clock + 1e-6;
        // Items still waiting move to the front; with the clock at 2.0, one due at 2.5 stays and
        // one due at 2.0 is taken.
        auto split =
            std::stable_partition(m_items.begin(), m_items.end(), [&](const Item& i) { return i.due > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(m_items.end()));
        m_items.erase(split, m_items.end());
    }
    std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    for (Item& item : due) {
        // Caught per item, so one failing handler does not cost the rest of the batch its turn.
        try {
            item.work();
        } catch (const std::exception& e) {
            log::Error(std::string("SDK event handler failed: ") + e.what());
        } catch (...) {
            log::Error("SDK event handler failed");
        }
    }
}

std::size_t SdkDispatcher::Pending() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.size();
}

void SdkDispatcher::Clear() {
    // Declared before the lock and so destroyed after it is released: destructors of captured
    // objects may call the dispatcher again.
    std::vector<Item> dropped;
    std::lock_guard<std::mutex> lock(m_mutex);
    dropped.swap(m_items);
}

double SdkDispatcher::Clock() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clock;
}

void SdkEventPump::EnsureRunning() {
    if (Engine* e = Engine::TryGet()) e->Module<SdkEventPump>();
}

}  // namespace engine
