#pragma once

#include "dsp/SimdDispatch.h"

#include <gtest/gtest.h>

#include <string>

namespace cindral::test
{
// A fixture whose tests run once on each instruction set the dispatcher can
// choose, forced in turn; a level the processor lacks is skipped. Instantiate
// a suite with
//   INSTANTIATE_TEST_SUITE_P (EachLevel, Suite, test::eachSimdLevel(), test::simdLevelName);
class EachSimdLevel : public testing::TestWithParam<dsp::simd::Level>
{
protected:
    void SetUp() override
    {
        levelBefore = dsp::simd::active();
        if (!dsp::simd::available (GetParam()))
            GTEST_SKIP() << dsp::simd::name (GetParam()) << " is not available on this processor";
        dsp::simd::force (GetParam());
    }

    void TearDown() override { dsp::simd::force (levelBefore); }

private:
    dsp::simd::Level levelBefore = dsp::simd::Level::baseline;
};

inline auto eachSimdLevel() { return testing::Values (dsp::simd::Level::baseline, dsp::simd::Level::avx2); }

inline std::string simdLevelName (const testing::TestParamInfo<dsp::simd::Level>& level)
{
    return level.param == dsp::simd::Level::avx2 ? "avx2" : "baseline";
}
} // namespace cindral::test
