#include "platform/host/sdl/imgui_modal.h"

#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/host/sdl/present_sdl.h"
#include "platform/host/sdl/sdl_host.h"
#include "platform/host/window_internal.h"
#include "platform/text.h"
#include "platform/text_engine.h"

namespace plat::sdl {
namespace {

constexpr float kFontPx = 16.0f;

// A context with its font, for one window's renderer: the game window's, or a box's own window.
struct ImGuiState {
  ImGuiContext* ctx = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* fontTex = nullptr;
  std::string fontFile;  // empty: ImGui's own font (no Japanese)
  std::set<ImWchar> extraChars;  // characters met outside the Japanese ranges
  bool rebuild = false;
  ImVector<ImWchar> ranges;
};
ImGuiState s_game;
ImGuiState* s_ig = &s_game;  // the context being drawn

// The text engine's Japanese face (IPA P Gothic first), when it is TrueType: stb_truetype,
// which ImGui rasterises with, reads TrueType outlines only.
std::string FindFont() {
  std::string error;
  std::unique_ptr<TextFace> face = TextFace::Open("", static_cast<int>(kFontPx), 0, &error);
  if (!face) return "";
  const std::string& file = face->FilePath();
  return file.ends_with(".ttf") || file.ends_with(".TTF") ? file : "";
}

void BuildFont() {
  SDL_Renderer* renderer = s_ig->renderer;
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  if (!s_ig->fontFile.empty()) {
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(io.Fonts->GetGlyphRangesJapanese());
    builder.AddText("　、。・ー～－＿￥");
    for (ImWchar c : s_ig->extraChars) builder.AddChar(c);
    s_ig->ranges.clear();
    builder.BuildRanges(&s_ig->ranges);
    io.Fonts->AddFontFromFileTTF(s_ig->fontFile.c_str(), kFontPx, nullptr, s_ig->ranges.Data);
  } else {
    io.Fonts->AddFontDefault();
  }
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  if (s_ig->fontTex) SDL_DestroyTexture(s_ig->fontTex);
  s_ig->fontTex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (s_ig->fontTex) {
    SDL_UpdateTexture(s_ig->fontTex, nullptr, pixels, w * 4);
    SDL_SetTextureBlendMode(s_ig->fontTex, SDL_BLENDMODE_BLEND);
  }
  io.Fonts->SetTexID(s_ig->fontTex);
  s_ig->rebuild = false;
}

// Makes st current, creating its context for window and renderer when it has none.
void UseState(ImGuiState* st, SDL_Window* window, SDL_Renderer* renderer) {
  s_ig = st;
  if (st->ctx) {
    ImGui::SetCurrentContext(st->ctx);
    return;
  }
  IMGUI_CHECKVERSION();
  st->ctx = ImGui::CreateContext();
  // Made current here: CreateContext does so only when none is, so a box's own window after a
  // dialog in the game window set the back end up on the game's context and aborted.
  ImGui::SetCurrentContext(st->ctx);
  st->renderer = renderer;
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  ImGui::StyleColorsLight();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 4.0f;
  style.FrameBorderSize = 1.0f;
  style.WindowTitleAlign = ImVec2(0.0f, 0.5f);
  ImGui_ImplSDL2_InitForSDLRenderer(window);
  st->fontFile = FindFont();
  BuildFont();
}

void FreeState(ImGuiState* st) {
  if (!st->ctx) return;
  ImGui::SetCurrentContext(st->ctx);
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(st->ctx);
  if (st->fontTex) SDL_DestroyTexture(st->fontTex);
  st->ctx = nullptr;
  st->renderer = nullptr;
  st->fontTex = nullptr;
  st->fontFile.clear();
  st->extraChars.clear();
  st->rebuild = false;
  st->ranges.clear();  // not assigned: ImVector's copy passes null to memcpy
}

// Decodes one UTF-8 character (the text comes from our own conversion, so it is well formed).
int DecodeUtf8(const unsigned char* p, const unsigned char* end, unsigned* out) {
  int n = *p < 0x80 ? 1 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 4;
  if (end - p < n) return 0;
  unsigned c = n == 1 ? *p : *p & (0x3F >> (n - 1));
  for (int i = 1; i < n; ++i) c = c << 6 | (p[i] & 0x3F);
  *out = c;
  return n;
}

std::string EncodeUtf8(unsigned c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Notes characters the font lacks, so that the next frame has them.
std::string Utf8(const char* cp932) {
  std::string s = Cp932ToUtf8(cp932 ? cp932 : "");
  if (s_ig->fontFile.empty()) return s;
  ImFont* font = ImGui::GetFont();
  const auto* p = reinterpret_cast<const unsigned char*>(s.c_str());
  const auto* end = p + s.size();
  while (p < end) {
    unsigned c = 0;
    int n = DecodeUtf8(p, end, &c);
    if (n <= 0) break;
    p += n;
    if (c >= 0x80 && c <= 0xFFFF && font && !font->FindGlyphNoFallback(static_cast<ImWchar>(c)) &&
        s_ig->extraChars.insert(static_cast<ImWchar>(c)).second)
      s_ig->rebuild = true;
  }
  return s;
}

void RenderDrawData(SDL_Renderer* renderer, ImDrawData* data) {
  for (int n = 0; n < data->CmdListsCount; ++n) {
    const ImDrawList* list = data->CmdLists[n];
    const ImDrawVert* vtx = list->VtxBuffer.Data;
    const ImDrawIdx* idx = list->IdxBuffer.Data;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) {
        cmd.UserCallback(list, &cmd);
        continue;
      }
      ImVec2 off = data->DisplayPos;
      SDL_Rect clip{static_cast<int>(cmd.ClipRect.x - off.x), static_cast<int>(cmd.ClipRect.y - off.y),
                    static_cast<int>(cmd.ClipRect.z - cmd.ClipRect.x),
                    static_cast<int>(cmd.ClipRect.w - cmd.ClipRect.y)};
      if (clip.w <= 0 || clip.h <= 0) continue;
      SDL_RenderSetClipRect(renderer, &clip);
      const ImDrawVert* v = vtx + cmd.VtxOffset;
      // ImDrawVert colours are RGBA bytes in memory, as SDL_Color.
      SDL_RenderGeometryRaw(renderer, static_cast<SDL_Texture*>(cmd.TextureId),
                            &v->pos.x, sizeof(ImDrawVert),
                            reinterpret_cast<const SDL_Color*>(&v->col), sizeof(ImDrawVert),
                            &v->uv.x, sizeof(ImDrawVert), list->VtxBuffer.Size - static_cast<int>(cmd.VtxOffset),
                            idx + cmd.IdxOffset, static_cast<int>(cmd.ElemCount), sizeof(ImDrawIdx));
    }
  }
  SDL_RenderSetClipRect(renderer, nullptr);
}

bool KeyPressed(ImGuiKey key) { return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false); }

struct FilterState {
  size_t cp932Len;  // line feeds counted as breakBytes
  size_t maxBytes;
  size_t breakBytes;
};

int CharFilter(ImGuiInputTextCallbackData* data) {
  auto* st = static_cast<FilterState*>(data->UserData);
  if (data->EventChar == '\n') {
    if (st->cp932Len + st->breakBytes > st->maxBytes) return 1;
    st->cp932Len += st->breakBytes;
    return 0;
  }
  std::string utf8 = EncodeUtf8(data->EventChar);
  std::string one;
  if (data->EventChar < 0x20 || !Utf8ToCp932(utf8, &one) || st->cp932Len + one.size() > st->maxBytes)
    return 1;  // refused
  st->cp932Len += one.size();
  return 0;
}

class ImGuiUi : public ModalUi {
 public:
  explicit ImGuiUi(SDL_Window* window) : window_(window) {}
  void BeginFrame(int frame) {
    frame_ = frame;
    ids_.clear();
    focusNext_ = false;
  }
  bool closed() const { return closed_; }
  int result() const { return result_; }

  void Text(const char* cp932) override {
    std::string s = Utf8(cp932);
    ImGui::TextUnformatted(s.c_str(), s.c_str() + s.size());
  }
  bool Button(const char* label) override {
    Id id(this, label);
    std::string s = Utf8(label);
    Focus();
    return ImGui::Button(s.c_str(), ImVec2(ButtonWidth(s), 0));
  }
  int ButtonRow(const std::vector<const char*>& labels, bool centred) override {
    std::vector<std::string> texts;
    float total = 0;
    for (const char* l : labels) {
      texts.push_back(Utf8(l));
      total += ButtonWidth(texts.back());
    }
    float spacing = ImGui::GetStyle().ItemSpacing.x;
    total += spacing * static_cast<float>(labels.size() > 1 ? labels.size() - 1 : 0);
    float avail = std::max(ImGui::GetContentRegionAvail().x, total);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (centred ? (avail - total) / 2 : avail - total));
    int pressed = -1;
    for (size_t i = 0; i < labels.size(); ++i) {
      if (i) ImGui::SameLine();
      Id id(this, labels[i]);
      Focus();
      if (ImGui::Button(texts[i].c_str(), ImVec2(ButtonWidth(texts[i]), 0)) && pressed < 0)
        pressed = static_cast<int>(i);
    }
    return pressed;
  }
  bool RadioButton(const char* label, int* value, int choice) override {
    Id id(this, label);
    Focus();
    if (!ImGui::RadioButton(Utf8(label).c_str(), *value == choice)) return false;
    *value = choice;
    return true;
  }
  bool CheckBox(const char* label, bool* value) override {
    Id id(this, label);
    Focus();
    return ImGui::Checkbox(Utf8(label).c_str(), value);
  }
  bool InputText(const char* label, std::string* text, size_t maxBytes, int lines, unsigned flags) override {
    Id id(this, label);
    std::string utf8 = Utf8(text->c_str());
    std::vector<char> buf(maxBytes * 3 + 4, '\0');  // a CP932 byte is at most 1.5 UTF-8 bytes
    utf8.copy(buf.data(), buf.size() - 1);
    const size_t breakBytes = flags & kInputCrLfBreaks ? 2 : 1;
    FilterState st{Cp932StoredSize(*text, breakBytes), maxBytes, breakBytes};
    std::string shown = Utf8(label);
    Focus();
    bool changed;
    if (lines > 1) {
      ImGui::TextUnformatted(shown.c_str());
      ImGuiInputTextFlags imFlags = ImGuiInputTextFlags_CallbackCharFilter;
      float width = 420;
      if (flags & kInputCrLfBreaks) {
        imFlags |= ImGuiInputTextFlags_CtrlEnterForNewLine;
        width = std::max(width, ImGui::GetContentRegionAvail().x);
      }
      changed = ImGui::InputTextMultiline("##edit", buf.data(), buf.size(),
                                          ImVec2(width, ImGui::GetTextLineHeightWithSpacing() * lines + 8), imFlags,
                                          CharFilter, &st);
      // Its Enter is a line feed, not the OK (with Ctrl+Enter breaks, Enter leaves the box first).
      multiLineActive_ = ImGui::IsItemActive();
    } else {
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(shown.c_str());
      ImGui::SameLine();
      ImGui::SetNextItemWidth(320);
      changed = ImGui::InputText("##edit", buf.data(), buf.size(), ImGuiInputTextFlags_CallbackCharFilter,
                                 CharFilter, &st);
    }
    if (!changed) return false;
    std::string cp932;
    if (!Utf8ToCp932(buf.data(), &cp932)) return false;  // the filter let nothing through that fails
    *text = std::string(TruncateCp932(cp932, maxBytes, breakBytes));
    return true;
  }
  void FocusNext() override { focusNext_ = true; }
  void PointAtLast() override {
    // An auto-sized window has its final layout from its second frame on.
    if (pointed_ || frame_ < 2) return;
    ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    SDL_WarpMouseInWindow(window_, static_cast<int>((a.x + b.x) / 2), static_cast<int>((a.y + b.y) / 2));
    pointed_ = true;
  }
  void BeginList(const char* id, int w, int h) override {
    ImGui::PushID(id);
    ImGui::BeginChild("##list", ImVec2(static_cast<float>(w), static_cast<float>(h)), true);
    row_ = 0;
  }
  bool Row(const char* label, bool selected, bool* activated) override {
    ImGui::PushID(row_++);
    std::string s = Utf8(label);
    bool clicked = ImGui::Selectable("##row", selected, ImGuiSelectableFlags_AllowDoubleClick);
    ImVec2 at = ImGui::GetItemRectMin();
    // Drawn apart from the label so that "##" in a file name is shown, not taken as an id.
    ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), s.c_str(), s.c_str() + s.size());
    bool act = (clicked && ImGui::IsMouseDoubleClicked(0)) ||
               (ImGui::IsItemFocused() && (KeyPressed(ImGuiKey_Enter) || KeyPressed(ImGuiKey_KeyPadEnter)));
    if (act) enterTaken_ = true;
    if (activated) *activated = act;
    if (selected && scrollTo_) {
      ImGui::SetScrollHereY();
      scrollTo_ = false;
    }
    ImGui::PopID();
    return clicked || act;
  }
  void EndList() override {
    ImGui::EndChild();
    ImGui::PopID();
  }
  bool Combo(const char* label, int* index, const std::vector<std::string>& items) override {
    Id id(this, label);
    std::string shown = Utf8(label);
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(shown.c_str());
    ImGui::SameLine();
    ImGui::SetNextItemWidth(320);
    bool changed = false;
    std::string preview = *index >= 0 && *index < static_cast<int>(items.size()) ? Utf8(items[*index].c_str()) : "";
    if (ImGui::BeginCombo("##combo", preview.c_str())) {
      for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        ImGui::PushID(i);
        if (ImGui::Selectable(Utf8(items[i].c_str()).c_str(), i == *index)) {
          changed = *index != i;
          *index = i;
        }
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    return changed;
  }
  void SameLine() override { ImGui::SameLine(); }
  void Separator() override { ImGui::Separator(); }
  bool TerminationRequested() override { return TerminationSignalled(); }
  bool CancelRequested() override { return KeyPressed(ImGuiKey_Escape) && !ImGui::IsAnyItemActive(); }
  bool AcceptRequested() override {
    if (enterTaken_ || multiLineActive_) return false;
    return KeyPressed(ImGuiKey_Enter) || KeyPressed(ImGuiKey_KeyPadEnter);
  }
  void Close(int result) override {
    if (closed_) return;
    closed_ = true;
    result_ = result;
  }
  void ClearEnterTaken() { enterTaken_ = false; }

 private:
  // A stable id per label and occurrence in the frame (two "OK" buttons stay apart).
  struct Id {
    Id(ImGuiUi* ui, const char* label) {
      int n = ui->ids_[label]++;
      ImGui::PushID(label);
      ImGui::PushID(n);
    }
    ~Id() {
      ImGui::PopID();
      ImGui::PopID();
    }
  };
  static float ButtonWidth(const std::string& text) {
    return std::max(96.0f, ImGui::CalcTextSize(text.c_str()).x + 24);
  }
  void Focus() {
    if (!focusNext_) return;
    ImGui::SetKeyboardFocusHere();
    focusNext_ = false;
  }
  SDL_Window* window_;
  std::map<std::string, int> ids_;
  bool focusNext_ = false;
  bool pointed_ = false;
  int frame_ = 0;
  bool closed_ = false;
  bool enterTaken_ = false;
  bool multiLineActive_ = false;
  bool scrollTo_ = true;
  int row_ = 0;
  int result_ = 0;
};

struct RenderState {
  int logicalW = 0, logicalH = 0;
  float scaleX = 1, scaleY = 1;
  SDL_Rect viewport{};
  SDL_Texture* target = nullptr;
};

RenderState SaveAndReset(SDL_Renderer* r) {
  RenderState s;
  s.target = SDL_GetRenderTarget(r);
  SDL_SetRenderTarget(r, nullptr);
  SDL_RenderGetLogicalSize(r, &s.logicalW, &s.logicalH);
  SDL_RenderGetScale(r, &s.scaleX, &s.scaleY);
  SDL_RenderGetViewport(r, &s.viewport);
  SDL_RenderSetLogicalSize(r, 0, 0);
  SDL_RenderSetScale(r, 1, 1);
  SDL_RenderSetViewport(r, nullptr);
  return s;
}

void Restore(SDL_Renderer* r, const RenderState& s) {
  if (s.logicalW && s.logicalH) {
    SDL_RenderSetLogicalSize(r, s.logicalW, s.logicalH);
  } else {
    SDL_RenderSetScale(r, s.scaleX, s.scaleY);
    SDL_RenderSetViewport(r, &s.viewport);
  }
  SDL_SetRenderTarget(r, s.target);
}

// Where a dialog is drawn: over the game window's picture, or alone in a box's own window.
struct Target {
  SDL_Window* window;
  SDL_Renderer* renderer;
  bool own;
};

void ForgetKeys(ImGuiIO& io) {
#if IMGUI_VERSION_NUM >= 18700
  io.ClearInputKeys();
#else
  for (bool& down : io.KeysDown) down = false;
  io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
#endif
}

// Window events go on while the dialog runs; keys and the mouse belong to it. A box's own window
// keeps its window events: its close box answers the box.
void HandleEvent(const SDL_Event& ev, const Target& t, bool* closeBox) {
  ImGui_ImplSDL2_ProcessEvent(&ev);
  if (t.own && ev.type == SDL_WINDOWEVENT && ev.window.windowID == SDL_GetWindowID(t.window)) {
    if (ev.window.event == SDL_WINDOWEVENT_CLOSE) *closeBox = true;
    return;
  }
  if (ev.type == SDL_QUIT || ev.type == SDL_WINDOWEVENT) TranslateEvent(ev);
}

// The box's own window takes the dialog's size, centred on the desktop, and shows once sized.
void FitOwnWindow(const Target& t, ImVec2 size, int frames) {
  const int w = static_cast<int>(size.x + 0.5f), h = static_cast<int>(size.y + 0.5f);
  int cw = 0, ch = 0;
  SDL_GetWindowSize(t.window, &cw, &ch);
  if (frames >= 1 && w > 0 && h > 0 && (w != cw || h != ch)) {
    SDL_SetWindowSize(t.window, w, h);
    SDL_SetWindowPosition(t.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
  if (frames == 2) {
    SDL_ShowWindow(t.window);
    SDL_RaiseWindow(t.window);
    SDL_SetWindowInputFocus(t.window);  // without a window manager nothing else gives it focus
  }
}

int RunLoop(const Target& t, const ModalDialogDesc& desc, const std::function<void(ModalUi&)>& body) {
  int cursorWas = SDL_ShowCursor(SDL_QUERY);
  SDL_ShowCursor(SDL_ENABLE);
  ImGuiUi ui(t.window);
  std::string title = Utf8(desc.titleCp932.c_str()) + "###modal";
  int frames = 0;
  bool closeBox = false;
  // The buttons of the click that opened the dialog are not its own until released: seen as a
  // click beside the dialog, they took the keyboard focus from its first box.
  Uint32 heldAtOpen = SDL_GetMouseState(nullptr, nullptr);
  // Keys are the dialog's from their next press: a box closed by a key's press never saw its
  // release (the game's loop took it), and the next box's text field then took it for held.
  ForgetKeys(ImGui::GetIO());
  while (!ui.closed()) {
    SDL_Event ev;
    if (SDL_WaitEventTimeout(&ev, 15)) {
      HandleEvent(ev, t, &closeBox);
      while (SDL_PollEvent(&ev)) HandleEvent(ev, t, &closeBox);
    }
    PostSignalledClose();
    internal::DispatchWhileModal();  // the tune still loops, activation is still followed
    if (s_ig->rebuild) BuildFont();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    heldAtOpen &= SDL_GetMouseState(nullptr, nullptr);
    const Uint32 sdlButtons[3] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK};
    for (int b = 0; b < 3; ++b)
      if (heldAtOpen & sdlButtons[b]) io.MouseDown[b] = false;
    ImGui::NewFrame();
    if (t.own)
      ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    else
      ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                              ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(static_cast<float>(desc.minWidthPx), 0), ImVec2(FLT_MAX, FLT_MAX));
    if (frames == 0) ImGui::SetNextWindowFocus();
    ImGui::Begin(title.c_str(), nullptr,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PushTextWrapPos(560.0f);
    ui.BeginFrame(frames);
    body(ui);
    if (closeBox) ui.Close(desc.abandonResult);
    ui.ClearEnterTaken();
    ImGui::PopTextWrapPos();
    const ImVec2 size = ImGui::GetWindowSize();
    ImGui::End();
    ImGui::Render();

    if (!t.own) PaintBackdrop();
    RenderState saved = SaveAndReset(t.renderer);
    if (t.own) {
      const ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
      SDL_SetRenderDrawColor(t.renderer, static_cast<Uint8>(bg.x * 255), static_cast<Uint8>(bg.y * 255),
                             static_cast<Uint8>(bg.z * 255), 255);
      SDL_RenderClear(t.renderer);
    } else {
      SDL_SetRenderDrawBlendMode(t.renderer, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(t.renderer, 0, 0, 0, 80);
      SDL_RenderFillRect(t.renderer, nullptr);
    }
    RenderDrawData(t.renderer, ImGui::GetDrawData());
    SDL_RenderPresent(t.renderer);
    Restore(t.renderer, saved);
    if (t.own) FitOwnWindow(t, size, frames);
    ++frames;
  }
  SDL_ShowCursor(cursorWas);
  if (!t.own) RepaintPicture();  // the dialog's last frame is still in the window
  ClearInputLatches();  // what was pressed in the dialog belonged to it
  return ui.result();
}

}  // namespace

int RunImGuiModal(const ModalDialogDesc& desc, const std::function<void(ModalUi&)>& body) {
  SDL_Window* window = SdlWindow();
  SDL_Renderer* renderer = SdlRenderer();
  if (!window || !renderer) return desc.abandonResult;
  UseState(&s_game, window, renderer);
  // A dialog before the window is shown (the start-up dialog) shows it, and it stays shown:
  // hiding it again left a late focus-lost event that made the program inactive after its show.
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) {
    SDL_ShowWindow(window);
    SDL_RaiseWindow(window);
    SDL_SetWindowInputFocus(window);
  }
  return RunLoop(Target{window, renderer, false}, desc, body);
}

bool RunImGuiBox(const ModalDialogDesc& desc, const std::function<void(ModalUi&)>& body, int* result) {
  const std::string caption = Cp932ToUtf8(desc.titleCp932.c_str());
  // Made large and hidden: the dialog's first frames measure it, then the window takes its size.
  SDL_Window* window =
      SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_HIDDEN);
  if (!window) return false;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    SDL_DestroyWindow(window);
    return false;
  }
  ImGuiContext* before = ImGui::GetCurrentContext();
  ImGuiState* beforeState = s_ig;
  ImGuiState own;
  UseState(&own, window, renderer);
  ImGui::GetStyle().DisplaySafeAreaPadding = ImVec2(0, 0);  // the dialog fills its window
  *result = RunLoop(Target{window, renderer, true}, desc, body);
  FreeState(&own);
  s_ig = beforeState;
  ImGui::SetCurrentContext(before);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  return true;
}

void ShutdownImGui() {
  FreeState(&s_game);
  s_ig = &s_game;
}

}  // namespace plat::sdl
