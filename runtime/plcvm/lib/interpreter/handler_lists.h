// Which code carries out each opcode, as lists of X(opcode, implementation). They are macros because the
// interpreter needs a label for every row; the decoder and constant folding expand the same rows.
#pragma once

// The implementation is a function of arithmetic.h, from SRC1 or SRC1 and SRC2 to DST. The first list is what a block's
// own code mostly computes, which the interpreter gives entries of their own for the block's local operands.
#define VELMORA_BLOCK_VALUE_OPCODES(X)   \
    X(AddInt, Add<Int>)                  \
    X(AddDint, Add<Dint>)                \
    X(AddReal, Add<Real>)                \
    X(AddLreal, Add<Lreal>)              \
    X(AddTime, Add<Time>)                \
    X(SubInt, Subtract<Int>)             \
    X(SubDint, Subtract<Dint>)           \
    X(SubReal, Subtract<Real>)           \
    X(SubLreal, Subtract<Lreal>)         \
    X(SubTime, Subtract<Time>)           \
    X(MulInt, Multiply<Int>)             \
    X(MulDint, Multiply<Dint>)           \
    X(MulReal, Multiply<Real>)           \
    X(MulLreal, Multiply<Lreal>)         \
    X(DivInt, Divide<Int>)               \
    X(DivDint, Divide<Dint>)             \
    X(DivReal, Divide<Real>)             \
    X(DivLreal, Divide<Lreal>)           \
    X(NotBool, Not<Bool>)                \
    X(AndBool, And<Bool>)                \
    X(OrBool, Or<Bool>)                  \
    X(XorBool, Xor<Bool>)                \
    X(IntToReal, Convert<Int, Real>)     \
    X(IntToLreal, Convert<Int, Lreal>)   \
    X(DintToReal, Convert<Dint, Real>)   \
    X(DintToLreal, Convert<Dint, Lreal>) \
    X(RealToLreal, Convert<Real, Lreal>) \
    X(LrealToReal, Narrow<Lreal, VmFloat64ToFloat32>)

#define VELMORA_OTHER_VALUE_OPCODES(X)                      \
    X(AddDtTime, AddToDateTime)                             \
    X(SubDt, SubtractDateTimes)                             \
    X(SubDtTime, SubtractFromDateTime)                      \
    X(MulTimeInt, MultiplyTime<Int>)                        \
    X(MulTimeDint, MultiplyTime<Dint>)                      \
    X(MulTimeReal, MultiplyTime<Real>)                      \
    X(MulTimeLreal, MultiplyTime<Lreal>)                    \
    X(DivTimeInt, DivideTime<Int>)                          \
    X(DivTimeDint, DivideTime<Dint>)                        \
    X(DivTimeReal, DivideTime<Real>)                        \
    X(DivTimeLreal, DivideTime<Lreal>)                      \
    X(ModInt, Modulo<Int>)                                  \
    X(ModDint, Modulo<Dint>)                                \
    X(ModReal, Modulo<Real>)                                \
    X(ModLreal, Modulo<Lreal>)                              \
    X(ExptReal, Power<Real>)                                \
    X(ExptLreal, Power<Lreal>)                              \
    X(NegInt, Negate<Int>)                                  \
    X(NegDint, Negate<Dint>)                                \
    X(NegReal, Negate<Real>)                                \
    X(NegLreal, Negate<Lreal>)                              \
    X(NegTime, Negate<Time>)                                \
    X(AbsInt, Absolute<Int>)                                \
    X(AbsDint, Absolute<Dint>)                              \
    X(AbsReal, Absolute<Real>)                              \
    X(AbsLreal, Absolute<Lreal>)                            \
    X(AbsTime, Absolute<Time>)                              \
    X(SqrtReal, Math<Real, MathFunction::Sqrt>)             \
    X(SqrtLreal, Math<Lreal, MathFunction::Sqrt>)           \
    X(LnReal, Math<Real, MathFunction::Ln>)                 \
    X(LnLreal, Math<Lreal, MathFunction::Ln>)               \
    X(LogReal, Math<Real, MathFunction::Log>)               \
    X(LogLreal, Math<Lreal, MathFunction::Log>)             \
    X(ExpReal, Math<Real, MathFunction::Exp>)               \
    X(ExpLreal, Math<Lreal, MathFunction::Exp>)             \
    X(Log2Real, Math<Real, MathFunction::Log2>)             \
    X(Log2Lreal, Math<Lreal, MathFunction::Log2>)           \
    X(SinReal, Math<Real, MathFunction::Sin>)               \
    X(SinLreal, Math<Lreal, MathFunction::Sin>)             \
    X(CosReal, Math<Real, MathFunction::Cos>)               \
    X(CosLreal, Math<Lreal, MathFunction::Cos>)             \
    X(TanReal, Math<Real, MathFunction::Tan>)               \
    X(TanLreal, Math<Lreal, MathFunction::Tan>)             \
    X(AsinReal, Math<Real, MathFunction::Asin>)             \
    X(AsinLreal, Math<Lreal, MathFunction::Asin>)           \
    X(AcosReal, Math<Real, MathFunction::Acos>)             \
    X(AcosLreal, Math<Lreal, MathFunction::Acos>)           \
    X(AtanReal, Math<Real, MathFunction::Atan>)             \
    X(AtanLreal, Math<Lreal, MathFunction::Atan>)           \
    X(RoundReal, Round<Real>)                               \
    X(RoundLreal, Round<Lreal>)                             \
    X(TruncReal, Truncate<Real>)                            \
    X(TruncLreal, Truncate<Lreal>)                          \
    X(FracReal, Fraction<Real>)                             \
    X(FracLreal, Fraction<Lreal>)                           \
    X(ShlInt, Shifted<Int, Shift::Left>)                    \
    X(ShlDint, Shifted<Dint, Shift::Left>)                  \
    X(ShrInt, Shifted<Int, Shift::Right>)                   \
    X(ShrDint, Shifted<Dint, Shift::Right>)                 \
    X(RolInt, Shifted<Int, Shift::RotateLeft>)              \
    X(RolDint, Shifted<Dint, Shift::RotateLeft>)            \
    X(RorInt, Shifted<Int, Shift::RotateRight>)             \
    X(RorDint, Shifted<Dint, Shift::RotateRight>)           \
    X(NotInt, Not<Int>)                                     \
    X(NotDint, Not<Dint>)                                   \
    X(AndInt, And<Int>)                                     \
    X(AndDint, And<Dint>)                                   \
    X(OrInt, Or<Int>)                                       \
    X(OrDint, Or<Dint>)                                     \
    X(XorInt, Xor<Int>)                                     \
    X(XorDint, Xor<Dint>)                                   \
    X(BoolToInt, Convert<Bool, Int>)                        \
    X(BoolToDint, Convert<Bool, Dint>)                      \
    X(BoolToReal, Convert<Bool, Real>)                      \
    X(BoolToLreal, Convert<Bool, Lreal>)                    \
    X(IntToBool, Convert<Int, Bool>)                        \
    X(IntToDint, Convert<Int, Dint>)                        \
    X(DintToBool, Convert<Dint, Bool>)                      \
    X(DintToInt, Narrow<Dint, VmInt32ToInt16>)              \
    X(RealToBool, Convert<Real, Bool>)                      \
    X(RealToInt, Narrow<Real, VmFloat32ToInt16>)            \
    X(RealTruncInt, Narrow<Real, VmFloat32ToInt16Trunc>)    \
    X(RealToDint, Narrow<Real, VmFloat32ToInt32>)           \
    X(RealTruncDint, Narrow<Real, VmFloat32ToInt32Trunc>)   \
    X(LrealToBool, Convert<Lreal, Bool>)                    \
    X(LrealToInt, Narrow<Lreal, VmFloat64ToInt16>)          \
    X(LrealTruncInt, Narrow<Lreal, VmFloat64ToInt16Trunc>)  \
    X(LrealToDint, Narrow<Lreal, VmFloat64ToInt32>)         \
    X(LrealTruncDint, Narrow<Lreal, VmFloat64ToInt32Trunc>) \
    X(LrealToTime, Convert<Lreal, Time>)                    \
    X(LrealToDt, Convert<Lreal, DateTime>)                  \
    X(TimeToLreal, Convert<Time, Lreal>)                    \
    X(DtToLreal, Convert<DateTime, Lreal>)

#define VELMORA_VALUE_OPCODES(X) VELMORA_BLOCK_VALUE_OPCODES(X) VELMORA_OTHER_VALUE_OPCODES(X)

// The implementation is a function of arithmetic.h from SRC1 and SRC2 to the compare register.
#define VELMORA_COMPARE_OPCODES(X) \
    X(CmpBool, Compare<BoolByte>)  \
    X(CmpInt, Compare<Int>)        \
    X(CmpDint, Compare<Dint>)      \
    X(CmpReal, Compare<Real>)      \
    X(CmpLreal, Compare<Lreal>)    \
    X(CmpTime, CompareTimes)       \
    X(CmpDt, CompareDateTimes)

// The implementation is a call on the interpreter's Processor.
#define VELMORA_MACHINE_OPCODES(X)                \
    X(Nop, Skip())                                \
    X(Comment, Skip())                            \
    X(CodeVersion, Skip())                        \
    X(Mov, Move())                                \
    X(PushConst, PushConstant())                  \
    X(PushVars, PushVariable())                   \
    X(PopVars, PopVariable())                     \
    X(PushEmpty, PerformBulk<PushEmpty>())        \
    X(Aget, ArrayGet<false>())                    \
    X(Aput, ArrayPut<false>())                    \
    X(Acopy, PerformBulk<CopyArray>())            \
    X(AcopyAbs, PerformBulk<CopyNumberedArray>()) \
    X(TestEq, Test(kEqual))                       \
    X(TestNe, Test(kNotEqual))                    \
    X(TestLt, Test(kLess))                        \
    X(TestLe, Test(kNotGreater))                  \
    X(TestGt, Test(kGreater))                     \
    X(TestGe, Test(kNotLess))                     \
    X(Jmp, JumpIf(true))                          \
    X(JmpEq, JumpOn(kEqual))                      \
    X(JmpNe, JumpOn(kNotEqual))                   \
    X(JmpLt, JumpOn(kLess))                       \
    X(JmpLe, JumpOn(kNotGreater))                 \
    X(JmpGt, JumpOn(kGreater))                    \
    X(JmpGe, JumpOn(kNotLess))                    \
    X(IfEq, JumpIfOperandIs(true))                \
    X(IfNe, JumpIfOperandIs(false))               \
    X(SetDs, SetSegment())                        \
    X(LoadPoints, PerformBulk<LoadPoints>())      \
    X(SavePoints, PerformBulk<SavePoints>())      \
    X(Call, CallCode())                           \
    X(Ret, ReturnFromCode())                      \
    X(TimerStart, Perform<StartTimer>())          \
    X(TimerStop, Perform<StopTimer>())            \
    X(TimerStarted, Perform<ReadTimerRunning>())  \
    X(TimerValue, Perform<ReadTimer>())

#define VELMORA_ALL_OPCODES(X) VELMORA_VALUE_OPCODES(X) VELMORA_COMPARE_OPCODES(X) VELMORA_MACHINE_OPCODES(X)
