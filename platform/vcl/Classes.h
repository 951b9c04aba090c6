// SPDX-License-Identifier: GPL-3.0-or-later
// The roots of the class library: objects, components with owners and names, exceptions, and the
// small value types that events carry.
//
// Ownership: a component is owned by the component passed to its constructor and is deleted by
// it (children before the owner, in reverse order of creation). Deleting a component removes it
// from its owner first. All components live on the user-interface thread.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vcl {

class ComponentClass;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    // Runs before the destructor of the most derived class, while the object is still whole:
    // forms raise OnDestroy here. Owners call it before deleting what they own.
    virtual void BeforeDestruction() {}
    // Runs once the most derived constructor has finished (forms raise OnCreate here).
    virtual void AfterConstruction() {}
    // BeforeDestruction, then delete. Null-safe through the free function below.
    void Free();
};

// Frees `object` if it is not null and sets the pointer to null.
template <class T>
void FreeAndNil(T*& object) {
    if (object)
        object->Free();
    object = nullptr;
}

class TPersistent : public TObject {};

class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    const std::string& Name() const { return m_name; }
    virtual void SetName(const std::string& name);
    TComponent* Owner() const { return m_owner; }

    // The owned component of that name (ASCII case-insensitive, as names are), or null.
    TComponent* FindComponent(std::string_view name) const;
    template <class T>
    T* FindComponent(std::string_view name) const {
        return dynamic_cast<T*>(FindComponent(name));
    }

    // The class description: name, factory and published properties (see Properties.h).
    virtual const ComponentClass& metaClass() const;
    static const ComponentClass& classInfo();
    const std::string& ClassName() const;

    // Where a component read from a form goes: controls to their parent, menu items to their
    // menu. The default keeps no parent.
    virtual void SetParentComponent(TComponent*) {}
    // The components that a form file writes nested inside this one, in order.
    virtual std::vector<TComponent*> GetChildren() const { return {}; }

    // Loading state: set while a form reader assigns stored properties.
    bool Loading() const { return m_loading; }
    virtual void BeginLoading() { m_loading = true; }
    // Called once every property of the form is assigned.
    virtual void Loaded() { m_loading = false; }

    // The handler names bound by the form reader, so that a writer can store them again.
    void setBoundHandlerName(const std::string& event, const std::string& handler);
    std::string boundHandlerName(const std::string& event) const;

    // Values of published properties that have no effect here, kept so that they read back.
    void storeInertProperty(const std::string& name, std::any value);
    const std::any* inertProperty(const std::string& name) const;

private:
    void insertComponent(TComponent* component);
    void removeComponent(TComponent* component);

    std::string m_name;
    TComponent* m_owner = nullptr;
    std::vector<TComponent*> m_components;
    std::vector<std::pair<std::string, std::string>> m_boundHandlers;
    std::vector<std::pair<std::string, std::any>> m_inertProperties;
    bool m_loading = false;
};

// The base of the library's exceptions; `Message` is the text the error box shows.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message)
        : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// Raised for a malformed form file or an unknown class, property or handler.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A file that could not be created or written. `Reason` is what the system said of it, when it
// said something (empty otherwise); the message stays the library's own.
class EStreamError : public Exception {
public:
    explicit EStreamError(const std::string& message, std::error_code reason = {})
        : Exception(message)
        , m_reason(reason) {}
    std::error_code Reason() const { return m_reason; }

private:
    std::error_code m_reason;
};

// Raised when a file cannot be created or written ("Cannot create file %s").
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Raised when a file write fails ("Stream write error").
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// Event types with the library's signatures.
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;

using TShiftState = std::uint32_t;
constexpr TShiftState ssShift = 1u << 0;
constexpr TShiftState ssAlt = 1u << 1;
constexpr TShiftState ssCtrl = 1u << 2;
constexpr TShiftState ssLeft = 1u << 3;
constexpr TShiftState ssRight = 1u << 4;
constexpr TShiftState ssMiddle = 1u << 5;
constexpr TShiftState ssDouble = 1u << 6;

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = std::function<void(TObject* Sender, std::uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char& Key)>;

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
using enum TAlignment;

// A rectangle in pixels with the far corner exclusive.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int width() const { return Right - Left; }
    int height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

inline TRect Rect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const TSize&) const = default;
};

} // namespace vcl
