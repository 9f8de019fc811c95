// How values lie in a message. Codec<T> writes and reads one type; specialise it to let another type travel.
// Reading never throws or passes the end: a bad value fails the reader, and Finish() reports it.
#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/variant.h"
#include "platform/os/bytes.h"
#include "platform/remote/errors.h"
#include "platform/remote/remote_object.h"

namespace velmora {

template <class T>
struct Codec;

class WireReader;
class WireWriter;

// Turns objects into the references of one connection, and back.
class ReferenceTable {
public:
    virtual void WriteReference(WireWriter& out, const std::shared_ptr<RemoteObject>& object,
                                const InterfaceInfo& interface) = 0;
    virtual std::shared_ptr<RemoteObject> ReadReference(WireReader& in, const InterfaceInfo& interface) = 0;

protected:
    ~ReferenceTable() = default;
};

class WireWriter : public ByteWriter {
public:
    WireWriter(Bytes& output, ReferenceTable& references)
        : ByteWriter(output), buffer_(output), references_(references) {}

    template <class T>
    WireWriter& Put(const T& value) {
        Codec<T>::Write(*this, value);
        return *this;
    }
    void PutCount(std::size_t count);
    // Makes room for a large value at once.
    void Reserve(std::size_t size) { buffer_.reserve(buffer_.size() + size); }
    ReferenceTable& References() const { return references_; }

private:
    Bytes& buffer_;
    ReferenceTable& references_;
};

class WireReader : public ByteReader {
public:
    WireReader(ByteView input, ReferenceTable& references) : ByteReader(input), references_(references) {}

    template <class T>
    T Get() {
        return Codec<T>::Read(*this);
    }
    // Every item takes at least `itemSize` bytes, so a count that the rest cannot hold fails and gives 0.
    std::size_t GetCount(std::size_t itemSize = 1);
    ReferenceTable& References() const { return references_; }

    // Throws EInvalidPacket unless all was well and nothing is left over.
    void Finish() const;

private:
    ReferenceTable& references_;
};

template <class T>
requires std::is_arithmetic_v<T> || std::is_enum_v<T>
struct Codec<T> {
    static void Write(WireWriter& out, T value) { out.Write(value); }
    static T Read(WireReader& in) { return in.Read<T>(); }
};

template <>
struct Codec<bool> {
    static void Write(WireWriter& out, bool value) { out.U8(value ? 1 : 0); }
    static bool Read(WireReader& in) { return in.U8() != 0; }
};

template <>
struct Codec<std::string> {
    static void Write(WireWriter& out, std::string_view text);
    static std::string Read(WireReader& in) { return std::string{in.Text(in.GetCount())}; }
};

// Counted in UTF-16 units.
template <>
struct Codec<std::u16string> {
    static void Write(WireWriter& out, std::u16string_view text);
    static std::u16string Read(WireReader& in);
};

template <>
struct Codec<Bytes> {
    static void Write(WireWriter& out, const Bytes& bytes) { Codec<std::string>::Write(out, AsText(bytes)); }
    static Bytes Read(WireReader& in);
};

template <>
struct Codec<Variant> {
    static void Write(WireWriter& out, const Variant& value);
    static Variant Read(WireReader& in);
};

template <class T>
struct Codec<std::vector<T>> {
    static void Write(WireWriter& out, const std::vector<T>& items) {
        out.PutCount(items.size());
        for (const T& item : items) out.Put(item);
    }
    static std::vector<T> Read(WireReader& in) {
        std::vector<T> items;
        for (std::size_t left = in.GetCount(); left > 0 && in.Ok(); --left) items.push_back(in.Get<T>());
        return items;
    }
};

template <class T>
struct Codec<std::optional<T>> {
    static void Write(WireWriter& out, const std::optional<T>& value) {
        out.Put(value.has_value());
        if (value) out.Put(*value);
    }
    static std::optional<T> Read(WireReader& in) { return in.Get<bool>() ? std::optional{in.Get<T>()} : std::nullopt; }
};

template <std::derived_from<RemoteObject> I>
struct Codec<std::shared_ptr<I>> {
    static void Write(WireWriter& out, const std::shared_ptr<I>& object) {
        out.References().WriteReference(out, object, I::Interface());
    }
    static std::shared_ptr<I> Read(WireReader& in) {
        const std::shared_ptr<RemoteObject> object = in.References().ReadReference(in, I::Interface());
        std::shared_ptr<I> typed = std::dynamic_pointer_cast<I>(object);
        if (object && !typed) in.Fail();
        return typed;
    }
};

// The base of the codec of a struct that travels as the listed members, one after another.
template <class T, auto... Members>
struct StructCodec {
    static void Write(WireWriter& out, const T& value) { (out.Put(value.*Members), ...); }
    static T Read(WireReader& in) {
        T value{};
        ((value.*Members = in.Get<std::remove_reference_t<decltype(value.*Members)>>()), ...);
        return value;
    }
};

// The base of the codec of an unsigned enumeration that has no values beyond `Last`.
template <auto Last>
struct EnumCodec {
    using Enum = decltype(Last);

    static void Write(WireWriter& out, Enum value) { out.Write(value); }
    static Enum Read(WireReader& in) {
        const auto value = in.Read<Enum>();
        if (value <= Last) return value;
        in.Fail();
        return Last;
    }
};

}  // namespace velmora
