// A component that writes every engine callback it gets into a shared journal, so tests can
// check the order of the lifecycle and of the frame.
#pragma once

#include <string>
#include <vector>

#include "platform/scene/engine.h"

namespace egg::test {

struct Journal {
  std::vector<std::string> lines;
  void Add(std::string line) { lines.push_back(std::move(line)); }
  void Clear() { lines.clear(); }
  // Lines that start with `prefix`, in order.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& l : lines) {
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    }
    return out;
  }
};

class Recorder : public Component {
  EGG_COMPONENT(Recorder)
  Journal* journal = nullptr;
  std::string label = "r";
  bool logFrames = true;  // Update / FixedUpdate / LateUpdate lines too

  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void Update() override {
    if (logFrames) Add("Update");
  }
  void FixedUpdate() override {
    if (logFrames) Add("FixedUpdate");
  }
  void LateUpdate() override {
    if (logFrames) Add("LateUpdate");
  }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }

  void Ping() { Add("Ping"); }
  void RegisterMethods(MethodTable& table) override { table.Add("Ping", &Recorder::Ping); }

 private:
  void Add(const std::string& what) {
    if (journal != nullptr) journal->Add(label + "." + what);
  }
};

inline Recorder& AddRecorder(GameObject& g, Journal& j, std::string label, bool logFrames = true) {
  return g.AddComponent<Recorder>([&](Recorder& r) {
    r.journal = &j;
    r.label = std::move(label);
    r.logFrames = logFrames;
  });
}

constexpr double kFrame = 1.0 / 60.0;

}  // namespace egg::test
