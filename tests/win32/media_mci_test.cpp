// The media player's completions under the real Media Control Interface.
// The system gives a closed device's id to the next opening, so a late
// completion of the previous file carries the id of the one now open.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win32/event_slot.h"
#include "win32/media_mci.h"

namespace gs::win32 {
namespace {

struct Recorder : platform::PlatformEvents {
  std::vector<platform::MediaResult> media;
  void OnCloseRequested() override {}
  void OnSlideTimer() override {}
  void OnDemoTimer() override {}
  void OnMediaNotify(platform::MediaResult result) override { media.push_back(result); }
  void OnInputMessage(const platform::InputMessage&) override {}
  void OnPanelCommand(platform::PanelCommand) override {}
  void OnAboutLinkClick() override {}
};

// Two seconds of 8-bit mono silence at 8 kHz.
std::string WriteWave(const std::string& name) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / name;
  const std::uint32_t samples = 16000;
  std::ofstream out(path, std::ios::binary);
  const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + samples);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(8000);
  u16(1);
  u16(8);
  out.write("data", 4);
  u32(samples);
  out << std::string(samples, '\x80');
  return path.string();
}

void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

class MciCompletions : public ::testing::Test {
 protected:
  void SetUp() override {
    // One file per test: ctest runs the tests of this program side by side.
    file_ = WriteWave(std::string("gs_mci_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                      ".wav");
    slot_.Set(&events_);
    player_.Create(GetModuleHandleA(nullptr));
    player_.SetFileName(file_);
  }
  void TearDown() override {
    player_.Close();
    std::filesystem::remove(file_);
  }
  void PostCompletion(UINT device) {
    ASSERT_TRUE(PostMessageA(player_.CallbackWindow(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, device));
  }

  std::string file_;
  Recorder events_;
  EventSlot slot_;
  MciPlayer player_{slot_};
};

TEST_F(MciCompletions, ALateCompletionOfTheLastOpeningDoesNotEndTheNextOne) {
  player_.Open();
  const UINT device = player_.Device();
  ASSERT_NE(device, 0u);
  player_.Close();
  // The previous file's completion is still queued when the next one opens
  // under the same id.
  PostCompletion(device);
  player_.Open();
  ASSERT_EQ(player_.Device(), device) << "the system reuses the id; otherwise this shows nothing";
  Pump();
  EXPECT_TRUE(events_.media.empty());
  // One posted after this opening is its own.
  PostCompletion(device);
  Pump();
  EXPECT_EQ(events_.media, std::vector<platform::MediaResult>{platform::MediaResult::Successful});
}

// The system unloads a device type's driver with its last device, even
// while the driver's playing thread may still be running in it; the player
// keeps it loaded.
TEST_F(MciCompletions, TheDriverStaysLoadedAfterItsLastDeviceCloses) {
  player_.Open();
  ASSERT_NE(GetModuleHandleW(L"mciwave.dll"), nullptr);
  player_.Close();
  EXPECT_NE(GetModuleHandleW(L"mciwave.dll"), nullptr);
}

TEST_F(MciCompletions, APlayToItsEndIsReported) {
  player_.Open();
  player_.Play();
  // Without a sound device the play fails at once; with one it ends in two
  // seconds. Either way one completion comes.
  for (int i = 0; i < 1000 && events_.media.empty(); ++i) {
    Pump();
    Sleep(10);
  }
  ASSERT_EQ(events_.media.size(), 1u);
  EXPECT_NE(events_.media[0], platform::MediaResult::Aborted);
}

}  // namespace
}  // namespace gs::win32
