// The shared X11 pieces against the shared Xvfb.
#include "Platform/X11.h"

#include <gtest/gtest.h>

#include <QUuid>

#include <string>

namespace tovi {
namespace {

// How many requests `work` sends on `c`: the sequence numbers of a request of no
// consequence before it and of one after it.
template <typename Work>
unsigned requestsDuring(xcb_connection_t* c, const Work& work) {
  const xcb_get_input_focus_cookie_t before = xcb_get_input_focus(c);
  work();
  const xcb_get_input_focus_cookie_t after = xcb_get_input_focus(c);
  xcb_discard_reply(c, before.sequence);
  xcb_discard_reply(c, after.sequence);
  return after.sequence - before.sequence - 1;
}

// Names no other test interns, new to the server.
std::string freshName() {
  return "PICTAVO_TEST_" + QUuid::createUuid().toString(QUuid::Id128).toUpper().toStdString();
}

TEST(X11Atoms, TheApplicationsConnectionAsksTheServerForEachNameOnce) {
  xcb_connection_t* app = X11::applicationConnection();
  ASSERT_NE(app, nullptr);
  const std::string a = freshName(), b = freshName(), c = freshName();
  std::vector<xcb_atom_t> first;
  EXPECT_EQ(requestsDuring(app, [&] { first = X11::atoms(app, {a.c_str(), b.c_str()}); }), 2u);
  std::vector<xcb_atom_t> again;
  EXPECT_EQ(requestsDuring(app, [&] { again = X11::atoms(app, {b.c_str(), a.c_str()}); }), 0u);
  EXPECT_EQ(again, (std::vector<xcb_atom_t>{first[1], first[0]}));
  std::vector<xcb_atom_t> mixed;
  EXPECT_EQ(requestsDuring(app, [&] { mixed = X11::atoms(app, {a.c_str(), c.c_str()}); }), 1u);
  EXPECT_EQ(mixed[0], first[0]);

  // The server's own answers, as another client gets them.
  const X11::OwnConnection own = X11::connect(nullptr);
  ASSERT_NE(own.connection, nullptr);
  std::vector<xcb_atom_t> theirs;
  const auto ask = [&] { theirs = X11::atoms(own.connection, {a.c_str(), b.c_str(), c.c_str()}); };
  // Another connection is asked each time.
  EXPECT_EQ(requestsDuring(own.connection, ask), 3u);
  EXPECT_EQ(requestsDuring(own.connection, ask), 3u);
  xcb_disconnect(own.connection);
  EXPECT_EQ(theirs, (std::vector<xcb_atom_t>{first[0], first[1], mixed[1]}));
  for (const xcb_atom_t atom : theirs) EXPECT_NE(atom, xcb_atom_t(XCB_ATOM_NONE));
}

}  // namespace
}  // namespace tovi
