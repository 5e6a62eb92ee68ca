#include "os/linux/tests/x_fixture.h"

namespace tovi::os::lnx::x_testing {
namespace {

TEST_F(XServiceTest, TextAndKeysReachTheFocusedWindow)
{
    auto events = typed(u"hé✓😀\n");
    auto const b = tap('B');
    events.insert(events.end(), b.begin(), b.end());
    EXPECT_EQ(m_input.send_input(events).inserted, events.size());

    std::vector<Key> const expected = {
        {XK_h, true},       {XK_h, false},       {XK_eacute, true},  {XK_eacute, false},
        {0x01002713, true}, {0x01002713, false}, {0x0101F600, true}, {0x0101F600, false},
        {XK_Return, true},  {XK_Return, false},  {XK_b, true},       {XK_b, false},
    };
    EXPECT_EQ(m_application.keys(expected.size()), expected);
}

TEST_F(XServiceTest, KeyStateFollowsTheServerAndGenericModifiersCoverBothSides)
{
    KeyInput const down[] = {{.vk = 'A'}, {.vk = vk::right_shift}};
    ASSERT_EQ(m_input.send_input(down).inserted, 2u);
    EXPECT_LT(m_input.async_key_state('A'), 0);
    EXPECT_LT(m_input.async_key_state(vk::shift), 0);
    EXPECT_LT(m_input.async_key_state(vk::right_shift), 0);
    EXPECT_EQ(m_input.async_key_state(vk::left_shift), 0);
    EXPECT_EQ(m_input.async_key_state(vk::control), 0);

    KeyInput const up[] = {{.vk = 'A', .flags = keyeventf::key_up},
                           {.vk = vk::right_shift, .flags = keyeventf::key_up}};
    m_input.send_input(up);
    EXPECT_EQ(m_input.async_key_state('A'), 0);
    EXPECT_EQ(m_input.async_key_state(vk::shift), 0);
}

}  // namespace
}  // namespace tovi::os::lnx::x_testing
