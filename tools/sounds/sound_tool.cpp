// egg-sounds: builds the game's sound bank as the game does, reports how long that took and
// each clip's numbers (length, peak, loudness, ends), and with --dump-wavs DIR writes every
// clip as a WAV file to listen to.
//   egg-sounds [--dump-wavs DIR]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "content/audio/sound_bank.h"
#include "content/audio/wav.h"

namespace {

using egg::AudioClip;

void Report(const AudioClip& clip, bool loops) {
  const std::vector<float>& s = clip.samples();
  double peak = 0;
  double energy = 0;
  for (float v : s) {
    peak = std::fmax(peak, std::fabs(v));
    energy += static_cast<double>(v) * v;
  }
  const double rms = s.empty() ? 0 : std::sqrt(energy / static_cast<double>(s.size()));
  const double first = s.empty() ? 0 : s.front();
  const double last = s.empty() ? 0 : s.back();
  std::printf("%-8s %6d Hz %8zu samples %7.3f s  peak %.3f (%+.1f dBFS)  rms %.3f  ends %+.4f %+.4f",
              clip.name.c_str(), clip.sampleRate, s.size(), static_cast<double>(clip.length), peak,
              peak > 0 ? 20 * std::log10(peak) : -999.0, rms, first, last);
  if (loops && s.size() > 1) std::printf("  seam step %.4f", std::fabs(first - last));
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string dumpDir;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--dump-wavs") == 0 && i + 1 < argc) {
      dumpDir = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--dump-wavs DIR]\n", argv[0]);
      return 2;
    }
  }

  auto start = std::chrono::steady_clock::now();
  egg::content::SoundBank bank = egg::content::BuildGameSounds();
  for (const auto& clip : egg::content::AllClips(bank)) clip->WarmUp();  // the clips make their samples on first use
  auto end = std::chrono::steady_clock::now();
  std::printf("sound bank synthesised in %.1f ms (thank-yous %s)\n",
              std::chrono::duration<double, std::milli>(end - start).count(),
              bank.thanksSpoken ? "spoken" : "sung chimes");

  std::vector<std::pair<std::shared_ptr<AudioClip>, bool>> clips;
  for (const auto& [name, clip] : bank.singles) clips.emplace_back(clip, false);
  for (const auto& clip : bank.thanks) clips.emplace_back(clip, false);
  clips.emplace_back(bank.spray, true);
  clips.emplace_back(bank.music, true);

  if (!dumpDir.empty()) mkdir(dumpDir.c_str(), 0755);  // may exist already
  int failures = 0;
  for (const auto& [clip, loops] : clips) {
    Report(*clip, loops);
    if (!dumpDir.empty()) {
      std::string path = dumpDir + "/" + clip->name + ".wav";
      if (!egg::content::WriteWavFile(path, clip->samples(), clip->sampleRate)) ++failures;
    }
  }
  if (!dumpDir.empty() && failures == 0) std::printf("wrote %zu WAV files to %s\n", clips.size(), dumpDir.c_str());
  return failures == 0 ? 0 : 1;
}
