// Fault injection: one registry for every service whose failure the program handles.
// Inert (a single relaxed load) unless a test arms a fault.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace plat::fault {

// Every fault point and injected value of the program, in one list. A fault named by a literal that is
// not listed here does not compile; one named at run time (Name::Find) that is not listed aborts.
inline constexpr std::string_view kNames[] = {
    "audio.buffer",
    "audio.convert",
    "audio.duplicate",
    "audio.open",
    "bmp.load",
    "d3d.begin_scene",
    "d3d.caps.max_height",
    "d3d.caps.max_width",
    "d3d.caps.pow2",
    "d3d.caps.square_only",
    "d3d.create",
    "d3d.create_device.hw",
    "d3d.create_device.sw",
    "d3d.create_index_buffer",
    "d3d.create_offscreen",
    "d3d.create_texture",
    "d3d.create_texture.oom",
    "d3d.create_vertex_buffer",
    "d3d.ddi_version",
    "d3d.get_caps",
    "d3d.get_dc",
    "d3d.get_render_target_data",
    "d3d.get_surface_level",
    "d3d.ib.lock",
    "d3d.present.fail",
    "d3d.present.lost",
    "d3d.reset",
    "d3d.separate_copies",
    "d3d.set_dialog_box_mode",
    "d3d.set_render_target",
    "d3d.surface.lock",
    "d3d.surface.unlock",
    "d3d.tcl.lost",
    "d3d.update_surface",
    "d3d.vb.lock",
    "d3d.video_memory",
    "d3dx.create_texture",
    "d3dx.create_texture.oom",
    "d3dx.texture_from_file",
    "d3dx.texture_from_file.oom",
    "dd.clipper.set_hwnd",
    "dd.create",
    "dd.create_clipper",
    "dd.create_palette",
    "dd.create_surface.primary",
    "dd.create_surface.system",
    "dd.create_surface.video",
    "dd.flip_to_gdi",
    "dd.get_attached",
    "dd.get_dc",
    "dd.lock",
    "dd.monitor_frequency",
    "dd.monitor_hz",
    "dd.set_clipper",
    "dd.set_color_key",
    "dd.set_coop",
    "dd.set_display_mode",
    "dd.set_display_mode.refresh",
    "dd.set_palette",
    "dd.video_memory",
    "display.bpp",
    "display.change.apply",
    "display.change.test",
    "display.change_apply",
    "display.change_test",
    "display.hz",
    "ds.alloc",
    "edit.alloc",
    "file.mkdir",
    "file.open",
    "file.read",
    "file.rename",
    "file.sync",
    "file.write",
    "gdi.desktop_bpp",
    "lock.game_dir",
    "lock.open",
    "mem.avail",
    "music.open",
    "music.slots",
    "pix.alloc",
    "play.alloc",
    "stage.alloc",
    "synth.create",
    "text.font",
    "thread.start",
    "window.create",
};
inline constexpr int kNameCount = static_cast<int>(std::size(kNames));

// Reached only while a literal that is not in kNames is checked at compile time: the error names this.
void FaultNameNotInTheList();

// A checked fault name: a literal converts at compile time; a text read at run time goes through Find.
class Name {
 public:
  consteval Name(const char* text) : index_(IndexOf(text)) {  // NOLINT: literals convert implicitly
    if (index_ < 0) FaultNameNotInTheList();
  }
  // For names built at run time: aborts the program (and so the test) on a name not in the list.
  static Name Find(std::string_view text);

  int Index() const { return index_; }
  std::string_view Text() const { return kNames[index_]; }

 private:
  explicit constexpr Name(int index, int) : index_(index) {}
  static constexpr int IndexOf(std::string_view text) {
    for (int i = 0; i < kNameCount; ++i) {
      if (kNames[i] == text) return i;
    }
    return -1;
  }
  int index_;
};

// After `skip` passing checks, the next `count` checks of `name` fail (count < 0: every check fails).
void Arm(Name name, int count = 1, int skip = 0);
// Makes Value(name) answer `value` until disarmed (for injected quantities: free memory, depth ...).
void ArmValue(Name name, std::int64_t value);
void Disarm(Name name);
void Reset();

// True when the named fault fires at this check.
bool Hit(Name name);
// True (and *out set) when a value is armed for `name`.
bool Value(Name name, std::int64_t* out);
// How often `name` has fired since it was armed.
int FiredCount(Name name);

}  // namespace plat::fault
