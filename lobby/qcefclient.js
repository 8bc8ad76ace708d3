function (context) {
    "use strict";
    var listeners = new Map();
    var client = {};

    function readOnly(object, name, value) {
        Object.defineProperty(object, name, { value: value, writable: false, enumerable: true, configurable: false });
    }

    function checkListenerArguments(args) {
        if (args.length !== 2)
            throw new Error("Invalid parameters; expecting 2 parameters");
        if (typeof args[0] !== "string")
            throw new Error("Invalid parameters; parameter 1 is expecting a string");
        if (typeof args[1] !== "function")
            throw new Error("Invalid parameters; parameter 2 is expecting a function");
    }

    readOnly(client, "invokeMethod", function invokeMethod() {
        var args = [];
        for (var i = 0; i < arguments.length; ++i)
            args.push(context.typed(arguments[i]));
        return context.call("QCefClient", "invokeMethod", args);
    });

    readOnly(client, "addEventListener", function addEventListener(name, listener) {
        checkListenerArguments(arguments);
        var list = listeners.get(name);
        if (!list)
            listeners.set(name, [listener]);
        else if (list.indexOf(listener) < 0)
            list.push(listener);
        return true;
    });

    readOnly(client, "removeEventListener", function removeEventListener(name, listener) {
        checkListenerArguments(arguments);
        var list = listeners.get(name);
        if (list) {
            var index = list.indexOf(listener);
            if (index >= 0)
                list.splice(index, 1);
        }
        return false;
    });

    context.on("QCefClient", function (eventName, args) {
        if (eventName !== "fireEventListeners" || !args || typeof args[0] !== "string")
            return;
        var list = listeners.get(args[0]);
        var properties = args[1] || {};
        if (!list)
            return;
        list.slice().forEach(function (listener) {
            var event = {};
            Object.keys(properties).forEach(function (key) {
                var value = properties[key];
                var kind = typeof value;
                if (kind === "boolean" || kind === "number" || kind === "string")
                    readOnly(event, key, value);
            });
            try {
                listener.call(client, event);
            } catch (error) {
                console.error("QCefClient listener failed: " + error);
            }
        });
    });

    Object.defineProperty(window, "QCefClient", { value: client, writable: false, enumerable: true, configurable: false });
}
