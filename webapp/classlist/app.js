// The lobby page: logs in against the service's API, lists the student's classes and talks to
// the client through window.QCefClient (page events) and window.clientEventMap (client calls).
(function () {
    "use strict";

    var EVENT = {
        LOGIN: 1000,
        OPEN_DEVICE_TEST: 1001,
        ENTER_ROOM: 1002,
        LOGOUT: 1004,
        PLAY_BACK: 1010,
        TEST_SUBMITTED: 1012,
        CLEAR_CACHE: 1020,
        EYE_SHIELD: 1021,
        LOG: 10000
    };
    var LOGIN_PATH = "/student/login";
    var CLASS_LIST_PATH = "/student/class/list";
    var SESSION_KEY = "quillory.login";
    var MODE_NAMES = { 1: "一对一", 2: "一对六", 6: "十六人班", 7: "大班" };

    var state = { login: null, classes: [], busy: 0, over: {} };

    function $(id) { return document.getElementById(id); }

    function apiBase() {
        var fromQuery = new URLSearchParams(window.location.search).get("api");
        var configured = window.QUILLORY_CONFIG && window.QUILLORY_CONFIG.apiBase;
        var base = fromQuery || configured || "http://127.0.0.1:18080";
        if (!/^https?:\/\//.test(base))
            base = "http://127.0.0.1:18080";
        return base.replace(/\/+$/, "");
    }

    function post(eventId, content) {
        var text = JSON.stringify({ event_id: eventId, content: content });
        if (!window.QCefClient || !window.QCefClient.invokeMethod("postMessage", text))
            console.warn("the client did not take event " + eventId);
    }

    function log(text) { post(EVENT.LOG, String(text)); }

    // Form-encoded POST with the envelope {"meta": {"success", "message"}, "data"}.
    function request(path, fields, token, done) {
        var xhr = new XMLHttpRequest();
        xhr.open("POST", apiBase() + path);
        xhr.setRequestHeader("Content-Type", "application/x-www-form-urlencoded");
        if (token)
            xhr.setRequestHeader("token", token);
        xhr.timeout = 10000;
        xhr.onload = function () {
            var reply = null;
            try { reply = JSON.parse(xhr.responseText); } catch (e) { reply = null; }
            if (!reply || !reply.meta || reply.meta.success !== true) {
                done((reply && reply.meta && reply.meta.message) || "服务器错误 (" + xhr.status + ")", null);
                return;
            }
            done(null, reply.data);
        };
        xhr.onerror = xhr.ontimeout = function () { done("无法连接服务器", null); };
        xhr.send(new URLSearchParams(fields || {}).toString());
    }

    function toInt(value) {
        var n = Number(value);
        return isFinite(n) ? Math.trunc(n) : 0;
    }

    function show(panel) {
        ["login", "classes", "test"].forEach(function (id) {
            $(id).classList.toggle("hidden", id !== panel);
        });
    }

    function saveLogin(login) {
        state.login = login;
        try {
            if (login)
                localStorage.setItem(SESSION_KEY, JSON.stringify(login));
            else
                localStorage.removeItem(SESSION_KEY);
        } catch (e) { /* storage may be unavailable; the session then lasts for this page only */ }
    }

    function loadLogin() {
        try {
            var login = JSON.parse(localStorage.getItem(SESSION_KEY) || "null");
            return login && typeof login.token === "string" ? login : null;
        } catch (e) {
            return null;
        }
    }

    function showLogin(message) {
        saveLogin(null);
        state.classes = [];
        $("classList").textContent = "";
        $("loginError").textContent = message || "";
        show("login");
    }

    function onLogin(event) {
        event.preventDefault();
        $("loginError").textContent = "";
        request(LOGIN_PATH, { account: $("account").value, password: $("password").value }, null, function (error, data) {
            if (error || !data) {
                $("loginError").textContent = error || "登录失败";
                return;
            }
            var login = {
                swid: toInt(data.swid),
                token: String(data.token || ""),
                user_id: toInt(data.user_id),
                user_type: toInt(data.user_type),
                name: String(data.name || "")
            };
            saveLogin(login);
            post(EVENT.LOGIN, login);
            showClasses();
        });
    }

    function showClasses() {
        $("userName").textContent = state.login.name;
        $("classError").textContent = "";
        show("classes");
        request(CLASS_LIST_PATH, {}, state.login.token, function (error, data) {
            if (error) {
                $("classError").textContent = error;
                return;
            }
            state.classes = Array.isArray(data) ? data : [];
            renderClasses();
        });
    }

    function renderClasses() {
        var list = $("classList");
        list.textContent = "";
        state.classes.forEach(function (item, index) {
            var li = document.createElement("li");
            li.dataset.classId = String(toInt(item.class_id));
            var over = state.over[toInt(item.class_id)];
            if (over)
                li.classList.add("over");
            var name = document.createElement("span");
            name.className = "name";
            var start = new Date(Number(item.start_time) || 0);
            name.textContent = (item.course_name || "") + " · " + (MODE_NAMES[toInt(item.mode)] || ("mode " + item.mode))
                + " · " + start.toLocaleString() + (over ? " · 已下课 (" + over.lesson_points + ")" : "");
            li.appendChild(name);
            li.appendChild(button("进入课堂", "enter", function () { enterRoom(index); }));
            li.appendChild(button("回放", "playback", function () {
                post(EVENT.PLAY_BACK, { id: toInt(item.class_id), mode: toInt(item.mode) });
            }));
            list.appendChild(li);
        });
    }

    function button(text, className, onClick) {
        var b = document.createElement("button");
        b.type = "button";
        b.className = className;
        b.textContent = text;
        b.addEventListener("click", onClick);
        return b;
    }

    function enterRoom(index) {
        if (state.busy)
            return;
        var item = state.classes[index];
        if (item)
            post(EVENT.ENTER_ROOM, item);
    }

    function setBusy(value) {
        state.busy = value;
        var texts = { 1: "正在进入…", 2: "正在清除缓存…" };
        $("busy").classList.toggle("hidden", !value);
        $("busyText").textContent = texts[value] || "";
        document.body.dataset.busy = String(value);
    }

    function testRoute() {
        var hash = window.location.hash || "";
        var prefix = "#/test/room/test";
        if (hash.indexOf(prefix) !== 0)
            return null;
        var query = hash.indexOf("?") >= 0 ? hash.substring(hash.indexOf("?") + 1) : "";
        return new URLSearchParams(query);
    }

    function showTest(params) {
        var test = {
            paperId: toInt(params.get("paperId")),
            mode: toInt(params.get("mode")),
            id: toInt(params.get("id")),
            flag: toInt(params.get("flag"))
        };
        $("testInfo").textContent = "试卷 " + test.paperId + " · 课程 " + test.id;
        $("testSubmit").onclick = function () {
            post(EVENT.TEST_SUBMITTED, {
                paperId: test.paperId, id: test.id, mode: test.mode, answer: $("testAnswer").value
            });
        };
        show("test");
    }

    // Calls from the client.
    window.clientEventMap = {
        logout: function () {
            showLogin();
        },
        isEnterClassroom: function (value) {
            setBusy(toInt(value));
        },
        useAnimation: function (message) {
            var content = (message && message.content) || {};
            $("appVersion").textContent = String(content.app_version || "");
        },
        classOver: function (message) {
            var content = (message && message.content) || {};
            state.over[toInt(content.class_id)] = { lesson_points: toInt(content.lesson_points) };
            renderClasses();
        }
    };

    document.addEventListener("DOMContentLoaded", function () {
        $("loginForm").addEventListener("submit", onLogin);
        $("deviceTest").addEventListener("click", function () { post(EVENT.OPEN_DEVICE_TEST, {}); });
        $("clearCache").addEventListener("click", function () { post(EVENT.CLEAR_CACHE, {}); });
        $("eyeShield").addEventListener("change", function () {
            post(EVENT.EYE_SHIELD, { isOpenEyesProtect: $("eyeShield").checked });
        });
        $("logout").addEventListener("click", function () {
            saveLogin(null);
            post(EVENT.LOGOUT, {});
        });

        var params = testRoute();
        if (params) {
            showTest(params);
            return;
        }
        state.login = loadLogin();
        if (state.login)
            showClasses();
        else
            showLogin();
        log("lobby page ready, api " + apiBase());
    });
})();
