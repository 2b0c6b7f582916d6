/*
 * Keeps two process-wide maps of weak pointers, one for synthesised responses and one for finished
 * builds. A lookup hands out the stored object if a caller still holds it; otherwise it sweeps out
 * dead entries, makes the object and records it. The maps own nothing, so a caller must keep the
 * returned pointer for the entry to be found again.
 */
#include "ir/FactoryCache.h"

#include "ir/FactoryResponse.h"

#include <map>
#include <mutex>
#include <tuple>

namespace cindral::ir::factoryCache
{
namespace
{
    using ResponseKey = std::pair<int, double>;
    using BuildKey = std::tuple<int, float, int, double>;

    // One lock for both maps, held through a build: libraries asking for the
    // same entry at once get the one build instead of one each.
    std::mutex& cacheMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    std::map<ResponseKey, std::weak_ptr<const juce::AudioBuffer<float>>>& responses()
    {
        static std::map<ResponseKey, std::weak_ptr<const juce::AudioBuffer<float>>> map;
        return map;
    }
    std::map<BuildKey, std::weak_ptr<const Build>>& builds()
    {
        static std::map<BuildKey, std::weak_ptr<const Build>> map;
        return map;
    }

    // Expiry leaves the map node and the weak pointer's control block behind, so a miss clears
    // them before adding. erase returns the next valid iterator, which keeps the loop going after
    // a removal.
    template <typename Map>
    void dropExpired (Map& map)
    {
        for (auto entry = map.begin(); entry != map.end();)
            entry = entry->second.expired() ? map.erase (entry) : std::next (entry);
    }
} // namespace

Response synthesised (int choiceIndex, double sampleRate)
{
    const std::lock_guard<std::mutex> lock (cacheMutex());
    auto& map = responses();
    const ResponseKey key{ choiceIndex, sampleRate };
    if (auto found = map.find (key); found != map.end())
        if (auto alive = found->second.lock())
            return alive;
    dropExpired (map);
    auto made = std::make_shared<const juce::AudioBuffer<float>> (synthesiseFactoryResponse (choiceIndex, sampleRate));
    map[key] = made;
    return made;
}

// The mutex is not recursive and is held while make runs, so make must not call back into this
// cache. Callers fetch the synthesised response first.
SharedBuild built (const IrRequest& request, double sampleRate, const std::function<Build()>& make)
{
    const std::lock_guard<std::mutex> lock (cacheMutex());
    auto& map = builds();
    const BuildKey key{ request.irIndex, request.length, request.normaliseMode, sampleRate };
    if (auto found = map.find (key); found != map.end())
        if (auto alive = found->second.lock())
            return alive;
    dropExpired (map);
    auto made = std::make_shared<const Build> (make());
    map[key] = made;
    return made;
}

int liveEntries()
{
    const std::lock_guard<std::mutex> lock (cacheMutex());
    int alive = 0;
    for (const auto& entry : responses())
        alive += entry.second.expired() ? 0 : 1;
    for (const auto& entry : builds())
        alive += entry.second.expired() ? 0 : 1;
    return alive;
}
} // namespace cindral::ir::factoryCache
