#pragma once

#include "core/network/http_response.h"

class AppConfigs;

// Turns the back office's numeric error codes into the trader's language: a
// reply body with a "code" outside 0, 200 and the non-error codes, and a
// "message", gets the translated text of "bo_api_error<code>" (the company
// name of `configs`' edition in place of "%s"), or "bo_api_error_other" with
// the code, and the flag "bo_api_error". Applied to every result of the HTTP layer.
class HttpErrorHandler
{
public:
    static HttpResponse handleError(HttpResponse response, const AppConfigs &configs);
};
