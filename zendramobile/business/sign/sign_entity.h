#pragma once

#include "business/sign/data/sign_in.h"
#include "business/sign/data/sign_up.h"

#include <memory>

// The form holder of the sign-in page: made by the page and owned by it. Its
// sign-in form is the very object the page's view model edits, so the
// forgot-password page, which receives the holder, sees what was typed.
struct SignEntity
{
    SignUp signUp;
    std::shared_ptr<SignIn> signIn = std::make_shared<SignIn>();
    bool flag = false;
};
