#include "opc/server/enumerators.h"

#include "opc/server/apartment.h"
#include "opc/server/server_context.h"
#include "platform/base/format.h"

namespace velmora {
namespace {

template <class Interface, class Element>
class Enumerator final : public Interface, public std::enable_shared_from_this<Enumerator<Interface, Element>> {
public:
    Enumerator(std::vector<Element> elements, std::uint32_t instance, const char* kind, const char* nextOperation,
               std::size_t position = 0)
        : elements_(std::move(elements)),
          position_(position),
          id_(ServerContext::Instance().NextEnumId()),
          instance_(instance),
          kind_(kind),
          nextOperation_(nextOperation) {
        if (kind_ != nullptr && ServerContext::Instance().debugMode) {
            ServerContext::Instance().Log(
                Format("<%d> %s.Create( EnumId=%d, ItemsCount=%d )", instance_, kind_, id_, elements_.size()));
        }
    }
    ~Enumerator() override {
        const auto apartment = Apartment::Enter();
        if (kind_ != nullptr && ServerContext::Instance().debugMode) {
            ServerContext::Instance().Log(Format("<%d> %s.Destroy( EnumId=%d )", instance_, kind_, id_));
        }
    }

    HRESULT QueryInterface(const std::string& riid, Out<UnknownPtr> object) override {
        return QueryOwnInterface(this->shared_from_this(), riid, *object);
    }

    HRESULT Next(std::uint32_t count, Out<std::vector<Element>> fetched) override {
        const auto apartment = Apartment::Enter();
        const std::size_t start = position_;
        const HRESULT result = CatchUnexpected(nextOperation_, [&] {
            fetched->clear();
            while (fetched->size() < count && position_ < elements_.size()) {
                fetched->push_back(elements_[position_]);
                ++position_;
            }
            return fetched->size() < count ? S_FALSE : S_OK;
        });
        if (result == E_FAIL) {
            // What this call handed out is taken back, and the position is where it was.
            fetched->clear();
            position_ = start;
        }
        return result;
    }

    HRESULT Skip(std::uint32_t count) override {
        const auto apartment = Apartment::Enter();
        const bool passes = count > elements_.size() - position_;
        position_ = passes ? elements_.size() : position_ + count;
        return passes ? S_FALSE : S_OK;
    }

    HRESULT Reset() override {
        const auto apartment = Apartment::Enter();
        position_ = 0;
        return S_OK;
    }

    HRESULT Clone(Out<std::shared_ptr<Interface>> clone) override {
        const auto apartment = Apartment::Enter();
        clone = nullptr;
        try {
            clone = std::make_shared<Enumerator>(elements_, instance_, kind_, nextOperation_, position_);
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (const std::exception&) {
            return E_UNEXPECTED;
        }
    }

private:
    std::vector<Element> elements_;
    std::size_t position_;
    std::uint32_t id_;
    std::uint32_t instance_;
    const char* kind_;  // null: the enumerator is not logged
    const char* nextOperation_;
};

}  // namespace

std::shared_ptr<IEnumString> MakeStringEnumerator(std::vector<std::u16string> elements, std::uint32_t instance) {
    return std::make_shared<Enumerator<IEnumString, std::u16string>>(std::move(elements), instance,
                                                                     "DA3StringEnumerator", "IEnumString.Next()");
}

std::shared_ptr<IEnumUnknown> MakeUnknownEnumerator(std::vector<UnknownPtr> elements, std::uint32_t instance) {
    return std::make_shared<Enumerator<IEnumUnknown, UnknownPtr>>(std::move(elements), instance, "DA3UnknownEnumerator",
                                                                  "IEnumUnknown.Next()");
}

std::shared_ptr<IEnumOPCItemAttributes> MakeItemsEnumerator(std::vector<OPCITEMATTRIBUTES> elements,
                                                            std::uint32_t instance) {
    return std::make_shared<Enumerator<IEnumOPCItemAttributes, OPCITEMATTRIBUTES>>(
        std::move(elements), instance, "DA3OPCItemsEnumerator", "IEnumOPCItemAttributes.Next()");
}

std::shared_ptr<IEnumConnectionPoints> MakeConnectionPointsEnumerator(
    std::vector<std::shared_ptr<IConnectionPoint>> elements) {
    return std::make_shared<Enumerator<IEnumConnectionPoints, std::shared_ptr<IConnectionPoint>>>(
        std::move(elements), 0, nullptr, "IEnumConnectionPoints.Next()");
}

}  // namespace velmora
