/*
 * Stores one factory per technique in a function-local map. Registering again replaces the
 * factory. Lookup returns a pointer into the map, or nullptr, which stays valid until that
 * technique is unregistered.
 */
#include "app/window_registry.h"

#include <map>

namespace vorn {

namespace {
std::map<Technique, WindowFactory>& Factories() {
  static std::map<Technique, WindowFactory> factories;
  return factories;
}
}  // namespace

void RegisterMeasurementWindow(Technique t, WindowFactory factory) {
  Factories()[t] = std::move(factory);
}

void UnregisterMeasurementWindow(Technique t) {
  Factories().erase(t);
}

const WindowFactory* MeasurementWindowFactory(Technique t) {
  auto it = Factories().find(t);
  return it == Factories().end() ? nullptr : &it->second;
}

}  // namespace vorn
