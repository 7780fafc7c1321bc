// The framework's HTTP layer: the request, its libcurl implementation and
// the asynchronous job that runs it on the worker thread.
//
//   #include "zephra/base/net/ZPWebRequest.h"
//   zephraBase::Net::ZPWebRequest_Android::initializeTB();
//   auto* r = zephraBase::Net::WebRequest::create(url, zephraBase::Net::WebRequest::kGET);
#pragma once
#include "zephra/base/net/AsyncWebRequestDelegate.h"
#include "zephra/base/net/WebRequest.h"
#include "zephra/base/net/ZPWebRequest_Android.h"
