/*
 * Creates the two, three and four component controls and the transformation control under the
 * fixture's parent window, then works their edits directly. The first test checks row layout,
 * child ids, starting values and the message that reaches the parent, then reads back the values
 * its spin presses left behind. The second fills nine edits, asks for the matrix and judges it by
 * where it sends a point.
 */
#include "EditorFixture.h"

#include "editors/CTransformationCtrl.h"
#include "editors/CVector2Ctrl.h"
#include "editors/CVector3Ctrl.h"
#include "editors/CVector4Ctrl.h"

#include <cmath>

namespace {

class VectorCtrlTest : public EditorTest {};

// Treats the point as a row vector, so the translation sits in row 3 and is added after the
// rotation.
float3 Transform(const float4x3& m, const float3& p) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

void ExpectNear(const float3& expected, const float3& actual, const char* what) {
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

TEST_F(VectorCtrlTest, RowsSplitTheHeightAndChangesAreAnnounced) {
    CVector2Ctrl two;
    CVector3Ctrl three;
    CVector4Ctrl four;
    two.Create({0, 0, 200, 44}, &parent, 1);
    three.Create({0, 50, 200, 116}, &parent, 2);
    four.Create({0, 120, 200, 208}, &parent, 3);
    struct Case {
        CVectorCtrl* ctrl;
        unsigned msg;
        int rows;
    };
    const Case cases[] = {{&two, CVector2Ctrl::s_msgDataChanged, 2},
                          {&three, CVector3Ctrl::s_msgDataChanged, 3},
                          {&four, CVector4Ctrl::s_msgDataChanged, 4}};
    for (const Case& c : cases) {
        // Asserted because the loops below index Edit by this count.
        ASSERT_EQ(c.rows, c.ctrl->Components());
        EXPECT_EQ(22, c.ctrl->RowHeight());
        for (int i = 0; i < c.rows; ++i) {
            // The heights 44, 66 and 88 all divide into 22 per row, with the edit 2 shorter. Tops
            // start at 0 although the controls sit at different heights, so the rectangles are
            // relative to the control.
            EXPECT_EQ((dialogs::Rect{40, 22 * i, 200, 22 * i + 20}), c.ctrl->Edit(i).GetWindowRect());
            EXPECT_EQ(i + 1, c.ctrl->Edit(i).GetDlgCtrlID());
            EXPECT_EQ(0.0f, c.ctrl->GetComponent(i));
        }
        parent.received.clear();
        // An arrow press: begin and end spin stay inside, the change goes out once.
        CSpinEx& spin = c.ctrl->Edit(c.rows - 1).Spin();
        // One press adds 0.1 to the last component, which the GetVector checks after the loop rely
        // on.
        spin.OnLButtonDown({2, 2});
        spin.OnLButtonUp({2, 2});
        ASSERT_EQ(1u, parent.received.size());
        EXPECT_EQ(c.msg, parent.received[0].msg);
        EXPECT_EQ(c.ctrl, parent.received[0].sender);
    }
    float2 v2;
    two.GetVector(v2);
    EXPECT_EQ(float2(0.0f, 0.1f), v2);
    float3 v3;
    three.GetVector(v3);
    EXPECT_EQ(float3(0.0f, 0.0f, 0.1f), v3);
    four.Edit(0).SetValue(-2.5f);
    float4 v4;
    four.GetVector(v4);
    EXPECT_EQ(float4(-2.5f, 0.0f, 0.0f, 0.1f), v4);
}

TEST_F(VectorCtrlTest, TransformationRotatesZThenYThenXAndIgnoresScale) {
    CTransformationCtrl ctrl;
    ctrl.Create({0, 0, 340, 102}, &parent, 4);
    EXPECT_EQ((dialogs::Rect{140, 42 + 20, 238, 42 + 38}), ctrl.Edit(CTransformationCtrl::Rotation, 1).GetWindowRect());
    float4x3 m;
    ctrl.GetMatrix(m);
    EXPECT_EQ(float4x3::Identity(), m);

    struct Case {
        float3 position, rotation, scale;
        float3 point, mapped;
        const char* what;
    };
    // Rotation order shows in the third case: z takes (1,0,0) to (0,1,0), then x takes that to
    // (0,0,1); x first would end at (0,1,0). A zero scale, if applied, would collapse the rotated
    // points.
    const Case cases[] = {
        {{}, {0, 90, 0}, {}, {1, 0, 0}, {0, 0, -1}, "y 90 takes x"},
        {{}, {0, 90, 0}, {}, {0, 0, 1}, {1, 0, 0}, "y 90 takes z"},
        {{}, {90, 0, 90}, {}, {1, 0, 0}, {0, 0, 1}, "z 90 then x 90"},
        {{}, {0, 0, 0}, {2, 2, 2}, {1, 2, 3}, {1, 2, 3}, "scale ignored"},
        {{5, -1, 2}, {0, 0, 90}, {}, {1, 0, 0}, {5, 0, 2}, "translation after rotation"},
    };
    for (const Case& c : cases) {
        const float3 columns[3] = {c.position, c.rotation, c.scale};
        // All nine edits are rewritten, so nothing carries over from the previous case.
        for (int column = 0; column < 3; ++column) {
            ctrl.Edit(column, 0).SetValue(columns[column].x);
            ctrl.Edit(column, 1).SetValue(columns[column].y);
            ctrl.Edit(column, 2).SetValue(columns[column].z);
        }
        ctrl.GetMatrix(m);
        ExpectNear(c.mapped, Transform(m, c.point), c.what);
    }
    parent.received.clear();
    // Scale leaves the matrix alone, yet Enter in its edit still announces one change.
    ctrl.Edit(CTransformationCtrl::Scale, 2).OnKeyDown(dialogs::vk::kReturn);
    EXPECT_EQ(1, parent.Count(CTransformationCtrl::s_msgDataChanged));
}

} // namespace
