// Reference counting for the device stand-ins' objects: Release returns the references left
// and deletes the object at 0, so a leak shows up as a nonzero count at the owner's release.
#pragma once

#include <cstdint>

namespace plat {

class RefCounted {
 public:
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  virtual uint32_t AddRef() { return ++refs_; }
  virtual uint32_t Release() {
    const uint32_t left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  uint32_t RefCount() const { return refs_; }

 protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;

 private:
  uint32_t refs_ = 1;
};

// Releases *p when set and nulls it.
template <class T>
void SafeRelease(T*& p) {
  if (p) {
    p->Release();
    p = nullptr;
  }
}

}  // namespace plat
