// How an asynchronous request hands its reply to the caller's callback.
//
//   HttpConnection::connect(node, WebRequest::kGET, url, nullptr, this,
//                           callfuncO_selector(MyScene::onReply), HttpResultKind_Text, ...);
//   void MyScene::onReply(kite::Ref* o) { auto* text = static_cast<kite::String*>(o); ... }
#pragma once

enum HttpResultKind : int {
    // A kite::String of the reply text up to its first zero byte; autoreleased.
    HttpResultKind_Text = 0,
    // An r4CCData of the reply bytes; the callback owns it and releases it.
    HttpResultKind_Data = 1,
};
