// The standard tank shapes: vessels, valves and flanged pipes, each a fixed chain of sections made at construction.
// Their shape properties read and write particular sections of that chain and are not stored, except the end flags
// and cone radii, which are fields of the shape. An end flag names the end where its part lies: changing it reverses
// the sections, so the part moves to the other end with its radii.
#pragma once

#include "desktop/mimic/tanks/tank.h"

namespace velmora {

// The caption of a standard shape's class, for its hint; empty for any other class.
std::string_view StdTankCaption(const ClassInfo& shape);

class TMsStdTankCylinder : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankCylinder, TMsStdTank)

    TMsStdTankCylinder();
    int Length() const { return Section(1).Length(); }
    void SetLength(int length);
    int Radius() const { return Section(1).TopLeftRadius(); }
    void SetRadius(int radius);

protected:
    void CreateDefaultSections() override;
};

class TMsStdTankCone : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankCone, TMsStdTank)

    TMsStdTankCone();
    int BaseRadius() const;
    void SetBaseRadius(int radius);
    int Length() const { return Section(1).Length(); }
    void SetLength(int length);
    bool TopLeftBase() const { return topLeftBase_; }
    void SetTopLeftBase(bool value) { SetEndFlag(topLeftBase_, value); }

protected:
    bool* EndFlag() override { return &topLeftBase_; }
    void CreateDefaultSections() override;

private:
    bool topLeftBase_ = false;
};

class TMsStdTankTrancatedCone : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankTrancatedCone, TMsStdTank)

    TMsStdTankTrancatedCone();
    int TopLeftRadius() const { return Section(1).TopLeftRadius(); }
    void SetTopLeftRadius(int radius);
    int BottomRightRadius() const { return Section(1).BottomRightRadius(); }
    void SetBottomRightRadius(int radius);
    int Length() const { return Section(1).Length(); }
    void SetLength(int length);

protected:
    void CreateDefaultSections() override;
};

class TMsStdTankBall : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankBall, TMsStdTank)

    TMsStdTankBall();
    int Radius() const { return Section(1).BottomRightRadius(); }
    void SetRadius(int radius);

protected:
    void CreateDefaultSections() override;
};

class TMsStdTankBallHalf : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankBallHalf, TMsStdTank)

    TMsStdTankBallHalf();
    int Radius() const;
    void SetRadius(int radius);
    bool TopLeftHalf() const { return topLeftHalf_; }
    void SetTopLeftHalf(bool value) { SetEndFlag(topLeftHalf_, value); }

protected:
    bool* EndFlag() override { return &topLeftHalf_; }
    void CreateDefaultSections() override;

private:
    bool topLeftHalf_ = true;
};

class TMsStdTankBallSegment : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankBallSegment, TMsStdTank)

    TMsStdTankBallSegment();
    int TopLeftRadius() const { return Section(1).TopLeftRadius(); }
    void SetTopLeftRadius(int radius);
    int BottomRightRadius() const { return Section(1).BottomRightRadius(); }
    void SetBottomRightRadius(int radius);
    int Length() const { return Section(1).Length(); }
    void SetLength(int length);

protected:
    void CreateDefaultSections() override;
};

// What the cistern and the tank share: a body with floors that may be cones of their own radius.
class TMsStdTankVessel : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankVessel, TMsStdTank)

    bool ConeFloor() const { return coneFloor_; }
    void SetConeFloor(bool cone);
    int ConeFloorRadius() const { return coneFloorRadius_; }
    void SetConeFloorRadius(int radius);
    int BodyLength() const { return Body().Length(); }
    int BodyRadius() const { return Body().TopLeftRadius(); }
    void SetBodyRadius(int radius);
    void AddToLength(int delta) override;
    void ScaleSections(double factor) override;

protected:
    virtual TTankSection& Body() = 0;
    virtual const TTankSection& Body() const = 0;
    // Each floor with its outer end: true for the top or left one.
    virtual void ForFloors(const std::function<void(TTankSection&, bool outerTopLeft)>& work) = 0;

private:
    void ShapeFloors();

    bool coneFloor_ = false;
    int coneFloorRadius_ = 29;
};

class TMsStdTankCistern : public TMsStdTankVessel {
    VELMORA_CLASS(TMsStdTankCistern, TMsStdTankVessel)

    TMsStdTankCistern();
    void SetBodyLength(int length);
    int FloorLength() const { return Section(1).Length(); }
    void SetFloorLength(int length);

protected:
    void Init() override;
    void CreateDefaultSections() override;
    TTankSection& Body() override { return Section(2); }
    const TTankSection& Body() const override { return Section(2); }
    void ForFloors(const std::function<void(TTankSection&, bool)>& work) override;
};

class TMsStdTankTank : public TMsStdTankVessel {
    VELMORA_CLASS(TMsStdTankTank, TMsStdTankVessel)

    TMsStdTankTank();
    void SetBodyLength(int length) { Body().SetLength(length); }
    int FloorLength() const { return Floor().Length(); }
    void SetFloorLength(int length) { Floor().SetLength(length); }
    bool TopLeftFloor() const { return topLeftFloor_; }
    void SetTopLeftFloor(bool value) { SetEndFlag(topLeftFloor_, value); }

protected:
    bool* EndFlag() override { return &topLeftFloor_; }
    void Init() override;
    void CreateDefaultSections() override;
    TTankSection& Floor() { return Section(topLeftFloor_ ? 1 : 2); }
    const TTankSection& Floor() const { return Section(topLeftFloor_ ? 1 : 2); }
    TTankSection& Body() override { return Section(topLeftFloor_ ? 2 : 1); }
    const TTankSection& Body() const override { return Section(topLeftFloor_ ? 2 : 1); }
    void ForFloors(const std::function<void(TTankSection&, bool)>& work) override;

private:
    bool topLeftFloor_ = true;
};

class TMsStdTankFunnel : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankFunnel, TMsStdTank)

    TMsStdTankFunnel();
    int InputLength() const { return Input().Length(); }
    void SetInputLength(int length);
    int OutputLength() const { return Output().Length(); }
    void SetOutputLength(int length);
    int ConstrictionLength() const { return Section(2).Length(); }
    void SetConstrictionLength(int length);
    int InputRadius() const { return Input().TopLeftRadius(); }
    void SetInputRadius(int radius);
    int OutputRadius() const { return Output().TopLeftRadius(); }
    void SetOutputRadius(int radius);
    bool ConeConstriction() const { return coneConstriction_; }
    void SetConeConstriction(bool cone);
    bool TopLeftInput() const { return topLeftInput_; }
    void SetTopLeftInput(bool value) { SetEndFlag(topLeftInput_, value); }
    void AddToLength(int delta) override;

protected:
    bool* EndFlag() override { return &topLeftInput_; }
    void Init() override;
    void CreateDefaultSections() override;
    TTankSection& Input() { return Section(topLeftInput_ ? 1 : 3); }
    const TTankSection& Input() const { return Section(topLeftInput_ ? 1 : 3); }
    TTankSection& Output() { return Section(topLeftInput_ ? 3 : 1); }
    const TTankSection& Output() const { return Section(topLeftInput_ ? 3 : 1); }

private:
    bool coneConstriction_ = true;
    bool topLeftInput_ = true;
};

class TMsStdTankReducer : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankReducer, TMsStdTank)

    enum Part { kCap = 0, kFlange = 1, kConstriction = 2, kInput = 3 };

    TMsStdTankReducer();
    TTankSection* GetPartSection(int part, int* index = nullptr) override;
    int CapLength() const { return PartLength(kCap); }
    void SetCapLength(int length) { SetPartLength(kCap, length); }
    int FlangeLength() const { return PartLength(kFlange); }
    void SetFlangeLength(int length) { SetPartLength(kFlange, length); }
    int ConstrictionLength() const { return PartLength(kConstriction); }
    void SetConstrictionLength(int length) { SetPartLength(kConstriction, length); }
    int InputLength() const { return PartLength(kInput); }
    void SetInputLength(int length) { SetPartLength(kInput, length); }
    int InputRadius() const;
    void SetInputRadius(int radius);
    int FlangeOut() const;
    void SetFlangeOut(int out);
    bool ConeConstriction() const { return coneConstriction_; }
    void SetConeConstriction(bool cone);
    bool ConeCap() const { return coneCap_; }
    void SetConeCap(bool cone);
    int ConeCapRadius() const { return coneCapRadius_; }
    void SetConeCapRadius(int radius);
    bool TopLeftInput() const { return topLeftInput_; }
    void SetTopLeftInput(bool value) { SetEndFlag(topLeftInput_, value); }
    void AddToLength(int delta) override;
    void ScaleSections(double factor) override;

protected:
    bool* EndFlag() override { return &topLeftInput_; }
    void Init() override;
    void CreateDefaultSections() override;

private:
    TTankSection& Part(int part) { return *GetPartSection(part); }
    const TTankSection& Part(int part) const { return *const_cast<TMsStdTankReducer*>(this)->GetPartSection(part); }
    int PartLength(int part) const { return Part(part).Length(); }
    void SetPartLength(int part, int length);
    // The cap's radius where it meets the flange, and at its free tip.
    int CapInnerRadius() const;
    void SetCapTipRadius(int radius);
    void ShapeCap();

    bool coneConstriction_ = true;
    bool coneCap_ = false;
    int coneCapRadius_ = 29;
    bool topLeftInput_ = false;
};

class TMsStdTankCrane : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankCrane, TMsStdTank)

    TMsStdTankCrane();
    int Length() const { return Section(1).Length() + Section(2).Length(); }
    void SetLength(int length);
    int OutRadius() const { return Section(1).TopLeftRadius(); }
    void SetOutRadius(int radius);

protected:
    void CreateDefaultSections() override;
};

class TMsStdTankFlangedCrane : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankFlangedCrane, TMsStdTank)

    TMsStdTankFlangedCrane();
    int BodyLength() const { return Section(2).Length() + Section(3).Length(); }
    void SetBodyLength(int length);
    int FlangeLength() const { return Section(1).Length(); }
    void SetFlangeLength(int length);
    int FlangeOut() const { return Section(1).TopLeftRadius() - Section(2).TopLeftRadius(); }
    void SetFlangeOut(int out);
    int OutRadius() const { return Section(2).TopLeftRadius(); }
    void SetOutRadius(int radius);
    void AddToLength(int delta) override;

protected:
    void CreateDefaultSections() override;

private:
    void SplitBody(int length);
};

class TMsStdTankCraneCorps : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankCraneCorps, TMsStdTank)

    TMsStdTankCraneCorps();
    TTankSection* GetPartSection(int part, int* index = nullptr) override;
    int OutLength() const { return Section(1).Length(); }
    void SetOutLength(int length);
    int BodyLength() const { return Section(2).Length(); }
    void SetBodyLength(int length);
    int OutRadius() const { return Section(1).TopLeftRadius(); }
    void SetOutRadius(int radius);
    int CouplingRadius() const { return Section(1).BottomRightRadius(); }
    void SetCouplingRadius(int radius);
    bool ConeOut() const { return Section(1).Kind() == TTankSectionKind::tsCylinder; }
    void SetConeOut(bool cone);

protected:
    void CreateDefaultSections() override;
};

class TMsStdTankCraneValve : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankCraneValve, TMsStdTank)

    TMsStdTankCraneValve();
    int CapLength() const { return Cap().Length(); }
    void SetCapLength(int length);
    int BoltLength() const { return Bolt().Length(); }
    void SetBoltLength(int length);
    int CapRadius() const;
    void SetCapRadius(int radius);
    int BoltRadius() const { return Bolt().TopLeftRadius(); }
    void SetBoltRadius(int radius);
    bool ConeCap() const { return coneCap_; }
    void SetConeCap(bool cone);
    int ConeCapRadius() const { return coneCapRadius_; }
    void SetConeCapRadius(int radius);
    bool TopLeftCap() const { return topLeftCap_; }
    void SetTopLeftCap(bool value) { SetEndFlag(topLeftCap_, value); }
    void ScaleSections(double factor) override;

protected:
    bool* EndFlag() override { return &topLeftCap_; }
    void CreateDefaultSections() override;

private:
    TTankSection& Cap() { return Section(topLeftCap_ ? 1 : 2); }
    const TTankSection& Cap() const { return Section(topLeftCap_ ? 1 : 2); }
    TTankSection& Bolt() { return Section(topLeftCap_ ? 2 : 1); }
    const TTankSection& Bolt() const { return Section(topLeftCap_ ? 2 : 1); }
    void SetCapTipRadius(int radius);
    void ShapeCap();

    bool coneCap_ = false;
    int coneCapRadius_ = 11;
    bool topLeftCap_ = true;
};

class TMsStdTankDoubleFlagedTube : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankDoubleFlagedTube, TMsStdTank)

    TMsStdTankDoubleFlagedTube();
    int FlangeLength() const { return Section(1).Length(); }
    void SetFlangeLength(int length);
    int FlangeOut() const { return Section(1).TopLeftRadius() - Section(2).TopLeftRadius(); }
    void SetFlangeOut(int out);
    int TubeLength() const { return Section(2).Length(); }
    void SetTubeLength(int length);
    int TubeRadius() const { return Section(2).TopLeftRadius(); }
    void SetTubeRadius(int radius);
    void AddToLength(int delta) override;

protected:
    void Init() override;
    void CreateDefaultSections() override;
};

class TMsStdTankSingleFlagedTube : public TMsStdTank {
    VELMORA_CLASS(TMsStdTankSingleFlagedTube, TMsStdTank)

    TMsStdTankSingleFlagedTube();
    int FlangeLength() const { return Flange().Length(); }
    void SetFlangeLength(int length);
    int TubeLength() const { return Tube().Length(); }
    void SetTubeLength(int length);
    int FlangeOut() const { return Flange().TopLeftRadius() - Tube().TopLeftRadius(); }
    void SetFlangeOut(int out);
    int TubeRadius() const { return Tube().TopLeftRadius(); }
    void SetTubeRadius(int radius);
    bool TopLeftFlange() const { return topLeftFlange_; }
    void SetTopLeftFlange(bool value) { SetEndFlag(topLeftFlange_, value); }
    void AddToLength(int delta) override;

protected:
    bool* EndFlag() override { return &topLeftFlange_; }
    void Init() override;
    void CreateDefaultSections() override;

private:
    TTankSection& Flange() { return Section(topLeftFlange_ ? 1 : 2); }
    const TTankSection& Flange() const { return Section(topLeftFlange_ ? 1 : 2); }
    TTankSection& Tube() { return Section(topLeftFlange_ ? 2 : 1); }
    const TTankSection& Tube() const { return Section(topLeftFlange_ ? 2 : 1); }

    bool topLeftFlange_ = true;
};

}  // namespace velmora
