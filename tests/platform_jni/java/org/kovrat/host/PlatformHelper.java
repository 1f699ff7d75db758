// A recording stand-in for the host class, with the same name, methods and natives: each call the
// game makes is written down in order, and tests choose what getDeviceID returns and which
// method throws.
package org.kovrat.host;

import java.util.ArrayList;
import java.util.List;

public final class PlatformHelper {
    // An exception whose message cannot even be asked for.
    public static final class UnhelpfulException extends RuntimeException {
        @Override
        public String getMessage() {
            throw new IllegalStateException("no message either");
        }
    }

    private static final List<String> calls = new ArrayList<>();
    private static String deviceId = "";
    private static String throwFrom = "";
    private static boolean unhelpful;

    private PlatformHelper() {}

    // "name(args)" with texts quoted, characters outside ASCII as U+XXXX, and null as null: an
    // empty text and a missing one must look different.
    private static synchronized void record(String method, Object... args) {
        StringBuilder line = new StringBuilder(method).append('(');
        for (int i = 0; i < args.length; ++i) {
            if (i > 0) line.append(", ");
            Object a = args[i];
            if (a instanceof String) {
                line.append('"');
                ((String) a).codePoints().forEach(c -> {
                    if (c >= 0x20 && c < 0x7f) line.appendCodePoint(c);
                    else line.append(String.format("U+%04X", c));
                });
                line.append('"');
            } else {
                line.append(a);
            }
        }
        calls.add(line.append(')').toString());
        if (method.equals(throwFrom)) {
            if (unhelpful) throw new UnhelpfulException();
            throw new IllegalStateException("host refused " + method);
        }
    }

    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    public static synchronized void setDeviceId(String id) { deviceId = id; }

    // The named method throws after recording its call; the empty text stops that.
    public static synchronized void setThrowFrom(String method, boolean withoutMessage) {
        throwFrom = method;
        unhelpful = withoutMessage;
    }

    public static String getDeviceID() {
        record("getDeviceID");
        synchronized (PlatformHelper.class) {
            return deviceId;
        }
    }
    public static void jniVibration() { record("jniVibration"); }
    public static void jniCallViber(String number) { record("jniCallViber", number); }
    public static void jniCallPhone(String number) { record("jniCallPhone", number); }
    public static void jniViewUrl(String address) { record("jniViewUrl", address); }
    public static void jniInviteFB(String title, String message) {
        record("jniInviteFB", title, message);
    }
    public static void jniLoginFB() { record("jniLoginFB"); }
    public static void jniInviteMessage() { record("jniInviteMessage"); }
    public static void jniPostPhotoFacebook(String path) { record("jniPostPhotoFacebook", path); }
    public static void jniUpdateScore(int score) { record("jniUpdateScore", score); }
    public static void jniFetchScores() { record("jniFetchScores"); }
    public static void jniShareLinkOnWallFb(String title, String link) {
        record("jniShareLinkOnWallFb", title, link);
    }

    public static native void nativeReceiveLoginFB(String token, String second, String third);
    public static native void nativeCallbackPlatform(int code, String text);
    public static native void nativeReceiveListScores(String json);
}
