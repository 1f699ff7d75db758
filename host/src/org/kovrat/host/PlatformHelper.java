// The host application's side of the game's platform bridge. The game calls the static jni*
// methods (and getDeviceID) from its main thread; the host answers through the native methods,
// from any thread, once the game's library is loaded.
package org.kovrat.host;

public final class PlatformHelper {
    // What the application does for each request. Every method has a do-nothing default, so an
    // application fills in only the services it has.
    public interface Services {
        default String deviceId() { return ""; }
        default void vibrate() {}
        default void callViber(String number) {}
        default void callPhone(String number) {}
        default void viewUrl(String address) {}
        default void inviteFriends(String title, String message) {}
        default void loginFacebook() {}
        default void inviteByMessenger() {}
        default void postPhoto(String path) {}
        default void updateScore(int score) {}
        default void fetchScores() {}
        default void shareLink(String title, String link) {}
    }

    private static volatile Services services = new Services() {};

    private PlatformHelper() {}

    // Loads the game's native library; the application calls this once before the game starts.
    public static void loadGameLibrary() {
        System.loadLibrary("kovrat_host");
    }

    public static void setServices(Services s) {
        services = s != null ? s : new Services() {};
    }

    public static String getDeviceID() { return services.deviceId(); }
    public static void jniVibration() { services.vibrate(); }
    public static void jniCallViber(String number) { services.callViber(number); }
    public static void jniCallPhone(String number) { services.callPhone(number); }
    public static void jniViewUrl(String address) { services.viewUrl(address); }
    public static void jniInviteFB(String title, String message) {
        services.inviteFriends(title, message);
    }
    public static void jniLoginFB() { services.loginFacebook(); }
    public static void jniInviteMessage() { services.inviteByMessenger(); }
    public static void jniPostPhotoFacebook(String path) { services.postPhoto(path); }
    public static void jniUpdateScore(int score) { services.updateScore(score); }
    public static void jniFetchScores() { services.fetchScores(); }
    public static void jniShareLinkOnWallFb(String title, String link) {
        services.shareLink(title, link);
    }

    // Answers to the game. A login result: the token and two more texts of the login service.
    public static native void nativeReceiveLoginFB(String token, String second, String third);
    // A result code with a text; 1002 means the sharing service failed.
    public static native void nativeCallbackPlatform(int code, String text);
    // The friends' scores as JSON: {"data":[{"user":{"name":..,"id":..},"score":..},..]}.
    public static native void nativeReceiveListScores(String json);
}
