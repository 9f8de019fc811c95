// Keeps retained points over a restart. Their states go into the shared retention section after every cycle, and
// changed records from there to the durable medium every few cycles. Only the main thread comes here.
#pragma once

#include <optional>
#include <vector>

#include "core/retention/dboper.h"
#include "core/shm/segment.h"

namespace velmora {

constexpr int kDefaultRetentionPeriod = 10;  // cycles between two copies to the medium

// Whether the point's value is made on this node: it belongs to it, or to no node at all.
inline bool IsLocalPoint(const PointRecord& point, const SegmentHeader& header) {
    return point.nodeNo == 0 || point.nodeNo == header.nodeNo;
}

class Retention {
public:
    explicit Retention(const TablePointers& work) : work_{work} {}

    bool OpenSection();
    void CloseSection();

    // Does nothing while the medium is open or disabled.
    void OpenMedium();
    void CloseMedium();  // after a last copy
    bool MediumFailed() const { return mediumFailed_; }

    // At a switch-in.
    void RestorePoints() const;
    void ForgetPoint(int pointNo, std::string_view reason) const;
    void AdoptConfiguration();

    // At the end of a cycle.
    void StorePoints();

private:
    bool RestorePoint(int pointNo) const;
    void WriteSection();
    void TakeEdit(int pointNo, const DboperRecord& record, const DboperRecord& written) const;
    void Identify(DboperHeader& header) const;
    int CreateMedium(DboperType type);
    bool ClaimMedium() const;
    void CopyToMedium();
    bool CopyRecord(int pointNo, DboperRecord record) const;
    bool DeleteRecord(int pointNo) const;

    const TablePointers& work_;
    DboperHandle section_;
    DboperHandle medium_;
    std::vector<int> retainedPoints_;
    // The records as the last cycle left them, by point number; none before a point's first cycle or after a read that
    // failed. A switch-in keeps those of the points that are still retained, so that an edit made meanwhile is taken.
    std::vector<std::optional<DboperRecord>> written_;
    int lastCopyCycle_ = 0;
    bool mediumFailed_ = false;
};

}  // namespace velmora
